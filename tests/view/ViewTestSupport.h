// Helpers of the view's GL tests: a view whose object list the test owns (no parser), a
// recording probe object, a fake frame and a hand-stepped clock.
#pragma once

#include <GL/gl.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildView.h"
#include "GLObject.h"
#include "IViewFrame.h"
#include "Stopwatch.h"
#include "TreePlacement.h"

// What a probe saw when it was drawn.
struct DrawRecord {
    std::string name;
    int transparentPass = -1;
    bool depthTest = false;
    GLint attribDepth = 0;
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    double projection[16] = {};
    bool texture2D = false;
};

// Records the GL state of each draw into a shared log; optionally runs extra work.
class RecordingProbe : public CGLObject {
public:
    RecordingProbe(IChildView* owner, std::string name, std::vector<DrawRecord>* log,
                   const wchar_t* tag = L"PRB ")
        : CGLObject(tag, owner), m_name(std::move(name)), m_log(log) {}
    void ReadData(int64&, const FileImage&, int) override {}
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void Draw(POINT, const ViewportRecord*, int transparentPass) override {
        if (m_log) {
            DrawRecord r;
            r.name = m_name;
            r.transparentPass = transparentPass;
            r.depthTest = glIsEnabled(GL_DEPTH_TEST);
            glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &r.attribDepth);
            glGetIntegerv(GL_VIEWPORT, r.viewport);
            glGetIntegerv(GL_SCISSOR_BOX, r.scissor);
            glGetDoublev(GL_PROJECTION_MATRIX, r.projection);
            r.texture2D = glIsEnabled(GL_TEXTURE_2D);
            m_log->push_back(r);
        }
        if (onDraw) {
            onDraw(transparentPass);
        }
    }
    std::function<void(int transparentPass)> onDraw;

private:
    std::string m_name;
    std::vector<DrawRecord>* m_log;
};

// The real view, never shown: frames are drawn with grabFramebuffer(), which creates the
// context on first use. A test may stand in for the scene parser.
class TestView : public CChildView {
public:
    TestView() { ResizeClient(64, 64); }
    QImage Frame() { return grabFramebuffer(); }
    // The framebuffer as the last paint left it, without drawing again.
    QImage LastFrame() {
        makeCurrent();
        const int w = ClientWidth();
        const int h = ClientHeight();
        QImage image(w, h, QImage::Format_RGBA8888);
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image.mirrored(false, true);
    }
    // A hidden widget gets its resize event only when shown; the view needs it now to resize
    // its framebuffer (and rebuild its font).
    void ResizeClient(int width, int height) {
        const QSize old = size();
        resize(width, height);
        QResizeEvent event(size(), old);
        QCoreApplication::sendEvent(this, &event);
    }
    using CChildView::Parser;
    // Delivers a drop straight to the handler (the application routes real drops only
    // during a drag-and-drop session).
    void Drop(QDropEvent* event) { dropEvent(event); }

    // Replaces the scene parser when set.
    std::function<int(const std::wstring& path, int cycle)> parse;
    int ParseScene(const std::wstring& path, int cycle) override {
        return parse ? parse(path, cycle) : CChildView::ParseScene(path, cycle);
    }
};

// A view drawing the test's own objects instead of a parsed scene.
class ProbeView : public TestView {
public:
    ~ProbeView() override {
        // The objects may own GL resources; delete them while the context is current.
        MakeCurrent();
        objects.clear();
    }
    template <class T, class... Args>
    T* Add(Args&&... args) {
        auto object = std::make_unique<T>(static_cast<IChildView*>(this), std::forward<Args>(args)...);
        T* raw = object.get();
        objects.push_back(std::move(object));
        m_list.push_back(raw);
        ++m_revision;
        return raw;
    }

    std::vector<std::unique_ptr<CGLObject>> objects;

protected:
    const std::vector<CGLObject*>& SceneObjects() const override { return m_list; }
    unsigned SceneObjectsRevision() const override { return m_revision; }

private:
    std::vector<CGLObject*> m_list;
    unsigned m_revision = 0;
};

// The main window as the view sees it, recording every call. Its tree answers as the real
// pane does: a build shows the nodes reachable from the top level, all checked; selections
// and check marks exist only for shown nodes; a node's subtree follows its mark when the view
// sets the marks of an id.
class FakeFrame : public IViewFrame {
public:
    std::wstring GetWindowText() override { return title; }
    void SetWindowText(const std::wstring& text) override {
        title = text;
        titles.push_back(text);
    }
    std::wstring BuildWindowTitle(const std::wstring& path) override { return L"title of " + path; }
    void ResizeToClient(int width, int height) override { resizes.push_back({width, height}); }
    void ShowPanes(bool show) override { panes.push_back(show); }
    void TreeDeleteAllItems() override {
        ++treeClears;
        tree.clear();
        m_nodes.clear();
        m_selected.clear();
    }
    void TreeBuild(const std::vector<TreeItem>& items) override {
        tree = items;
        m_nodes.clear();
        m_selected.clear();
        const std::vector<TreePlacement> placed = PlaceTreeNodes(items);
        for (size_t at : DepthFirstOrder(placed)) {
            m_nodes.push_back({items[placed[at].item].data, placed[at].depth, true});
        }
    }
    void TreeSelectById(int id) override {
        selectRequests.push_back(id);
        for (const Node& node : m_nodes) {
            if (node.data == id) {
                m_selected.push_back(id);
            }
        }
    }
    std::vector<int> TreeGetSelectedIds() override { return m_selected; }
    std::vector<int> TreeGetCheckedIds() override {
        std::vector<int> ids;
        for (const Node& node : m_nodes) {
            if (node.checked) {
                ids.push_back(node.data);
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<int> TreeGetIds() override {
        std::vector<int> ids;
        for (const Node& node : m_nodes) {
            ids.push_back(node.data);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void TreeSetChecksFromIds(const std::vector<int>& ids) override {
        checkRequests.push_back(ids);
        for (Node& node : m_nodes) {
            node.checked = std::find(ids.begin(), ids.end(), node.data) != ids.end();
        }
    }
    std::vector<int> TreeSetChecksOfId(int id, bool checked) override {
        subtreeCheckRequests.push_back({id, checked});
        std::vector<int> changed;
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i].data != id) {
                continue;
            }
            // Depth-first order: the subtree is the run of deeper nodes that follows.
            for (size_t at = i; at < m_nodes.size() && (at == i || m_nodes[at].depth > m_nodes[i].depth);
                 ++at) {
                if (m_nodes[at].checked != checked) {
                    m_nodes[at].checked = checked;
                    changed.push_back(m_nodes[at].data);
                }
            }
        }
        return changed;
    }

    // What a user's click on a node's check box leaves in the tree (the subtree is the
    // caller's business): every shown node of that object id takes the state.
    void SetNodeChecked(int data, bool checked) {
        for (Node& node : m_nodes) {
            if (node.data == data) {
                node.checked = checked;
            }
        }
    }
    size_t ShownNodes() const { return m_nodes.size(); }
    // What a user's click (and Ctrl-clicks) in the tree leave selected: the shown nodes of
    // these object ids, nothing else.
    void SelectOnly(const std::vector<int>& ids) {
        m_selected.clear();
        for (int id : ids) {
            for (const Node& node : m_nodes) {
                if (node.data == id) {
                    m_selected.push_back(id);
                }
            }
        }
    }

    std::wstring title = L"Orbiscope";
    std::vector<std::wstring> titles;
    std::vector<std::pair<int, int>> resizes;
    std::vector<bool> panes;
    int treeClears = 0;
    std::vector<TreeItem> tree;
    std::vector<int> selectRequests;
    std::vector<std::vector<int>> checkRequests;
    std::vector<std::pair<int, bool>> subtreeCheckRequests;

private:
    // Shown nodes in depth-first order, as the pane lists them.
    struct Node {
        int data;
        int depth;
        bool checked;
    };
    std::vector<Node> m_nodes;
    std::vector<int> m_selected;
};

// The process clock stepped by hand for as long as it exists.
class ManualClock {
public:
    ManualClock() {
        VGLib::Timer::TimeGetTimeTimer::Instance().SetSource([this] { return now; });
    }
    ~ManualClock() { VGLib::Timer::TimeGetTimeTimer::Instance().SetSource(nullptr); }
    uint32_t now = 100000;
};
