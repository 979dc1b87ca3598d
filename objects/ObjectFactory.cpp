/*
 * Maps a four-byte record tag to a function that builds the matching object: Create scans Table in
 * order and calls the first entry whose tag matches, returning null when none does. Every entry
 * but the volume one instantiates Make for its class; the volume entry goes through MakeVolume,
 * which reads one process-wide registration set by RegisterVolumeObject and yields null until both
 * functions are set and the support query accepts the owner.
 */
#include "ObjectFactory.h"

#include <cstring>

#include "GLObjectBTN.h"
#include "GLObjectENV.h"
#include "GLObjectFAN.h"
#include "GLObjectFLD.h"
#include "GLObjectGLDC.h"
#include "GLObjectLIGH.h"
#include "GLObjectLIN2.h"
#include "GLObjectLINE.h"
#include "GLObjectPNT.h"
#include "GLObjectLOGO.h"
#include "GLObjectPOL2.h"
#include "GLObjectPOLY.h"
#include "GLObjectPTC2.h"
#include "GLObjectPTC3.h"
#include "GLObjectPTCL.h"
#include "GLObjectSKY.h"
#include "GLObjectSTR.h"
#include "GLObjectStandIn.h"
#include "GLObjectTEX.h"
#include "GLObjectUFO.h"

namespace {

template <class T>
std::unique_ptr<CGLObject> Make(IChildView* owner) {
    return std::make_unique<T>(owner);
}

struct VolumeRegistration {
    ObjectFactory::VolumeCreator create;
    ObjectFactory::VolumeSupportQuery supported;
};

// A function-local static, constructed on first call and shared by MakeVolume and
// RegisterVolumeObject.
VolumeRegistration& Volume() {
    static VolumeRegistration registration;
    return registration;
}

std::unique_ptr<CGLObject> MakeVolume(IChildView* owner) {
    const VolumeRegistration& volume = Volume();
    // The support query is asked again for every volume record, with the owner that record is made
    // for.
    if (!volume.create || !volume.supported || !volume.supported(owner)) {
        return nullptr;
    }
    return volume.create(owner);
}

// Object tags of the kinds that still make a stand-in. The object tag of "PNT " has no
// trailing blank.
constexpr wchar_t kFanTag[] = L"FAN ";

// Tag is a template argument, so the string it names must have static storage, as kFanTag does.
template <const wchar_t* Tag>
std::unique_ptr<CGLObject> MakeStandIn(IChildView* owner) {
    return std::make_unique<CGLObjectStandIn>(Tag, owner);
}

}  // namespace

// One entry per line, in matching order. An object kind whose class is not built yet makes a
// stand-in that reads the common block.
const std::vector<ObjectFactory::Entry>& ObjectFactory::Table() {
    static const std::vector<Entry> table = {
        {"LIGH", &Make<CGLObjectLIGH>},
        {"POLY", &Make<CGLObjectPOLY>},
        {"POL2", &Make<CGLObjectPOL2>},
        {"LINE", &Make<CGLObjectLINE>},
        {"LIN2", &Make<CGLObjectLIN2>},
        {"PNT ", &Make<CGLObjectPNT>},
        {"PTCL", &Make<CGLObjectPTCL>},
        {"PTC2", &Make<CGLObjectPTC2>},
        {"PTC3", &Make<CGLObjectPTC3>},
        {"BTN ", &Make<CGLObjectBTN>},
        {"UFO ", &Make<CGLObjectUFO>},
        {"STR ", &Make<CGLObjectSTR>},
        {"GLDC", &Make<CGLObjectGLDC>},
        {"FLD ", &Make<CGLObjectFLD>},
        {"SKY ", &Make<CGLObjectSKY>},
        {"FAN ", &Make<CGLObjectFAN>},
        {"TEX ", &Make<CGLObjectTEX>},
        {"LOGO", &Make<CGLObjectLOGO>},
        {"VOLR", &MakeVolume},
    };
    return table;
}

std::unique_ptr<CGLObject> ObjectFactory::Create(const char* recordTag, IChildView* owner) {
    for (const Entry& entry : Table()) {
        // Exactly four bytes are compared: recordTag needs four readable bytes but no terminator,
        // and the terminator of entry.tag never takes part.
        if (std::memcmp(entry.tag, recordTag, 4) == 0) {
            return entry.create(owner);
        }
    }
    return nullptr;
}

std::unique_ptr<CGLObject> ObjectFactory::CreateEnvironment(IChildView* owner) {
    return std::make_unique<CGLObjectENV>(owner);
}

void ObjectFactory::RegisterVolumeObject(VolumeCreator create, VolumeSupportQuery supported) {
    // Replaces any earlier registration; empty functions make volume records skipped again.
    Volume() = VolumeRegistration{std::move(create), std::move(supported)};
}
