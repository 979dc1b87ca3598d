/*
 * Talks to the X server through XCB to find the viewer's top-level window by process id, read and
 * change its size, and act as the source of an XDND drag that drops one file onto it. The
 * constructor opens one connection and finds the root window of the display's screen; each method
 * uses those two and fails when the connection could not be made. DropFile makes a hidden
 * input-only window that owns the drag selection, sends the enter and position messages and waits
 * for the target's status. It then drops or leaves, and while it waits it answers the target's
 * requests for the file's URI.
 */
#include "ViewerWindow.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

namespace {

// Used only for DropFile's deadline; the clock's origin does not matter, since only differences
// are taken.
double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The address of a local file as a file manager puts it in "text/uri-list": "file://" and the
// path with every byte outside the unreserved set and "/" percent-encoded, then CR LF.
std::string FileUriLine(const std::string& path) {
    std::string uri = "file://";
    // unsigned char makes a byte above 127 print as its value, so 0xC3 becomes %C3 rather than a
    // negative number.
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            // Four bytes hold '%', two hex digits and the terminator.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "\r\n";
}

void SendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, const uint32_t (&data)[5]) {
    xcb_client_message_event_t event;
    // Zeroing first clears the unused fields; format 32 makes the target read the payload as five
    // 32-bit words.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = type;
    // sizeof data is 20 bytes, the whole five-word array, because data is a reference to an array,
    // not a pointer.
    std::memcpy(event.data.data32, data, sizeof data);
    // With no propagation and an empty event mask, X delivers the event to the client that created
    // the destination window; the flush sends it at once, since DropFile then waits for a reply.
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

}  // namespace

ViewerWindow::ViewerWindow() {
    int screenNumber = 0;
    // screenNumber receives the screen named by $DISPLAY; xcb_connect returns a connection object
    // even when it fails, so it must still be disconnected.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks the screen list to that screen; if the list is shorter, rem reaches 0 and m_connection
    // stays null, so every method fails.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_root = screens.data->root;
}

ViewerWindow::~ViewerWindow() {
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

uint32_t ViewerWindow::Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    // A missing reply gives XCB_ATOM_NONE; freeing a null reply does nothing.
    const uint32_t atom = reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

uint32_t ViewerWindow::Find(int pid) {
    if (!m_connection) {
        return 0;
    }
    // Only direct children of the root are checked, so a window reparented under another window is
    // not found.
    const xcb_atom_t pidAtom = Atom("_NET_WM_PID");
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree) {
        return 0;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    uint32_t best = 0;
    long bestArea = -1;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = children[i];
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // The property must be exactly one 32-bit value equal to pid; windows of other processes,
        // or without _NET_WM_PID, are skipped.
        const bool ours =
            property && xcb_get_property_value_length(property) == 4 &&
            *static_cast<const uint32_t*>(xcb_get_property_value(property)) == static_cast<uint32_t>(pid);
        std::free(property);
        if (!ours) {
            continue;
        }
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, w), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        int width = 0, height = 0;
        // Among viewable windows of the process the largest area wins and a tie keeps the first
        // found; a 1 x 1 and a 960 x 540 window give the 960 x 540 one.
        if (shown && Size(w, width, height) && static_cast<long>(width) * height > bestArea) {
            bestArea = static_cast<long>(width) * height;
            best = w;
        }
    }
    std::free(tree);
    return best;
}

bool ViewerWindow::Size(uint32_t window, int& width, int& height) {
    if (!m_connection) {
        return false;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!geometry) {
        return false;
    }
    width = geometry->width;
    height = geometry->height;
    std::free(geometry);
    return true;
}

bool ViewerWindow::Resize(uint32_t window, int width, int height) {
    if (!m_connection || width < 1 || height < 1) {
        return false;
    }
    const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    // Success means only that the request left the buffer, not that the server applied the size.
    return xcb_flush(m_connection) > 0;
}

bool ViewerWindow::DropFile(uint32_t window, const std::string& path, double timeoutMs, std::string& why) {
    if (!m_connection) {
        why = "no X connection";
        return false;
    }
    xcb_connection_t* c = m_connection;
    // Each atom costs one round trip to the server, all made before the drag starts.
    const xcb_atom_t aware = Atom("XdndAware"), enter = Atom("XdndEnter"), position = Atom("XdndPosition"),
                     status = Atom("XdndStatus"), leave = Atom("XdndLeave"), drop = Atom("XdndDrop"),
                     finished = Atom("XdndFinished"), selection = Atom("XdndSelection"),
                     copy = Atom("XdndActionCopy"), uriList = Atom("text/uri-list"),
                     targets = Atom("TARGETS");
    xcb_get_property_reply_t* awareness =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, aware, XCB_ATOM_ATOM, 0, 1), nullptr);
    // Only the presence of one 32-bit value is checked; the version the target stores in it is not
    // read.
    const bool dropsAccepted = awareness && xcb_get_property_value_length(awareness) == 4;
    std::free(awareness);
    if (!dropsAccepted) {
        why = "the window takes no drops (no XdndAware)";
        return false;
    }
    int width = 0, height = 0;
    xcb_translate_coordinates_reply_t* middle = nullptr;
    // The drop point is the window's centre in root coordinates, as XdndPosition expects: a 960 x
    // 540 window at root (100, 50) gives (580, 320).
    if (Size(window, width, height)) {
        middle = xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, window, m_root, static_cast<int16_t>(width / 2),
                                      static_cast<int16_t>(height / 2)),
            nullptr);
    }
    if (!middle) {
        why = "the window's place cannot be read";
        return false;
    }
    // x goes in the high 16 bits and y in the low 16; the uint16_t cast keeps a negative y from
    // filling the high half with sign bits.
    const uint32_t at = (static_cast<uint32_t>(middle->dst_x) << 16) | static_cast<uint16_t>(middle->dst_y);
    std::free(middle);

    // The drag source: a window of this connection that owns the drag's selection and hands
    // out the file's address when the target asks for it.
    const xcb_window_t source = xcb_generate_id(c);
    // Input-only, 1 x 1 and off-screen, it is never seen; it exists only to own the selection and
    // to receive the target's replies.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, m_root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Owning XdndSelection is what makes the target's data requests arrive below as
    // SELECTION_REQUEST events.
    xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
    const std::string uri = FileUriLine(path);

    // Handles the events until one is a client message of the given type to the source (its
    // first data word after the window returned in answer); answers the target's requests for
    // the data meanwhile. False at the deadline or when the connection fails.
    const double deadline = NowMs() + timeoutMs;
    auto awaitMessage = [&](xcb_atom_t type, uint32_t& answer) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                // The top bit marks events sent by another client, as the target's XDND replies
                // are, so it is masked off before the type is compared.
                const uint8_t kind = event->response_type & 0x7F;
                bool done = false;
                if (kind == XCB_SELECTION_REQUEST) {
                    const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                    const xcb_atom_t property =
                        request->property != XCB_ATOM_NONE ? request->property : request->target;
                    bool given = true;
                    // The URI is written as 8-bit text/uri-list data onto the requestor's window,
                    // TARGETS lists the two types offered, and any other target is refused by a
                    // notify whose property is None.
                    if (request->target == uriList) {
                        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, uriList,
                                            8, static_cast<uint32_t>(uri.size()), uri.data());
                    } else if (request->target == targets) {
                        const xcb_atom_t offered[] = {targets, uriList};
                        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                            XCB_ATOM_ATOM, 32, 2, offered);
                    } else {
                        given = false;
                    }
                    xcb_selection_notify_event_t notify;
                    std::memset(&notify, 0, sizeof notify);
                    notify.response_type = XCB_SELECTION_NOTIFY;
                    notify.time = request->time;
                    notify.requestor = request->requestor;
                    notify.selection = request->selection;
                    notify.target = request->target;
                    notify.property = given ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
                    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&notify));
                    xcb_flush(c);
                } else if (kind == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == type && message->window == source) {
                        // In XdndStatus, bit 0 of this word says whether the target would accept
                        // the drop.
                        answer = message->data.data32[1];
                        done = true;
                    }
                }
                std::free(event);
                if (done) {
                    return true;
                }
            }
            // Queued events are drained before the deadline check, so a reply already received is
            // not missed; poll then sleeps until the socket is readable or the time is up.
            const double left = deadline - NowMs();
            if (left <= 0 || xcb_connection_has_error(c)) {
                return false;
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left) + 1);
        }
    };

    bool ok = false;
    uint32_t answer = 0;
    // The top byte of the second word carries the XDND version spoken (5); the third word offers
    // text/uri-list as the only type.
    const uint32_t enterData[5] = {source, 5u << 24, uriList, XCB_ATOM_NONE, XCB_ATOM_NONE};
    SendClientMessage(c, window, enter, enterData);
    // The packed root point, a time, and the copy action requested.
    const uint32_t positionData[5] = {source, 0, at, XCB_CURRENT_TIME, copy};
    SendClientMessage(c, window, position, positionData);
    if (!awaitMessage(status, answer)) {
        why = "no answer to the drag";
    } else if ((answer & 1) == 0) {
        why = "the window refused the drag";
        const uint32_t leaveData[5] = {source, 0, 0, 0, 0};
        SendClientMessage(c, window, leave, leaveData);
    } else {
        const uint32_t dropData[5] = {source, 0, XCB_CURRENT_TIME, 0, 0};
        SendClientMessage(c, window, drop, dropData);
        // This wait shares the one deadline set before the enter message, so time spent waiting
        // for the status leaves less for the drop.
        ok = awaitMessage(finished, answer);
        if (!ok) {
            why = "the drop was not reported finished in time";
        }
    }
    // Every path past the window's creation ends here, and destroying the window also gives up its
    // ownership of the selection.
    xcb_destroy_window(c, source);
    xcb_flush(c);
    return ok;
}

}  // namespace bench
