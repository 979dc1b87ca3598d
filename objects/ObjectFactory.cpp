#include "ObjectFactory.h"

#include <cstring>

#include "GLObjectBTN.h"
#include "GLObjectENV.h"
#include "GLObjectFLD.h"
#include "GLObjectLIGH.h"
#include "GLObjectLOGO.h"
#include "GLObjectPOL2.h"
#include "GLObjectPOLY.h"
#include "GLObjectSKY.h"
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

VolumeRegistration& Volume() {
    static VolumeRegistration registration;
    return registration;
}

std::unique_ptr<CGLObject> MakeVolume(IChildView* owner) {
    const VolumeRegistration& volume = Volume();
    if (!volume.create || !volume.supported || !volume.supported(owner)) {
        return nullptr;
    }
    return volume.create(owner);
}

// Object tags of the kinds that still make a stand-in. The object tag of "PNT " has no
// trailing blank.
constexpr wchar_t kLineTag[] = L"LINE";
constexpr wchar_t kLin2Tag[] = L"LIN2";
constexpr wchar_t kPntTag[] = L"PNT";
constexpr wchar_t kPtclTag[] = L"PTCL";
constexpr wchar_t kPtc2Tag[] = L"PTC2";
constexpr wchar_t kPtc3Tag[] = L"PTC3";
constexpr wchar_t kStrTag[] = L"STR ";
constexpr wchar_t kGldcTag[] = L"GLDC";
constexpr wchar_t kFanTag[] = L"FAN ";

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
        {"LINE", &MakeStandIn<kLineTag>},
        {"LIN2", &MakeStandIn<kLin2Tag>},
        {"PNT ", &MakeStandIn<kPntTag>},
        {"PTCL", &MakeStandIn<kPtclTag>},
        {"PTC2", &MakeStandIn<kPtc2Tag>},
        {"PTC3", &MakeStandIn<kPtc3Tag>},
        {"BTN ", &Make<CGLObjectBTN>},
        {"UFO ", &Make<CGLObjectUFO>},
        {"STR ", &MakeStandIn<kStrTag>},
        {"GLDC", &MakeStandIn<kGldcTag>},
        {"FLD ", &Make<CGLObjectFLD>},
        {"SKY ", &Make<CGLObjectSKY>},
        {"FAN ", &MakeStandIn<kFanTag>},
        {"TEX ", &Make<CGLObjectTEX>},
        {"LOGO", &Make<CGLObjectLOGO>},
        {"VOLR", &MakeVolume},
    };
    return table;
}

std::unique_ptr<CGLObject> ObjectFactory::Create(const char* recordTag, IChildView* owner) {
    for (const Entry& entry : Table()) {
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
    Volume() = VolumeRegistration{std::move(create), std::move(supported)};
}
