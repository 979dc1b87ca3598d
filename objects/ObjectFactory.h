// The record-tag to object-class table of the scene walker. Tags are four bytes compared
// byte for byte (case-sensitive; three-letter tags carry a trailing blank), in table order.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "GLObject.h"

class ObjectFactory {
public:
    using Creator = std::unique_ptr<CGLObject> (*)(IChildView* owner);
    struct Entry {
        char tag[5];  // four characters and a terminator
        Creator create;
    };

    // The object table in matching order. The environment record is not in it: the walker
    // creates that object in its first pass (CreateEnvironment).
    static const std::vector<Entry>& Table();

    // A new object for the record tag (four bytes), owned by the caller; null when the tag has
    // no class here, or names a volume object that this system cannot render. Either way the
    // walker skips the record by its length.
    static std::unique_ptr<CGLObject> Create(const char* recordTag, IChildView* owner);

    // The object of an "ENV " record.
    static std::unique_ptr<CGLObject> CreateEnvironment(IChildView* owner);

    // Volume objects live in a module of their own that needs a newer OpenGL than the rest;
    // that module registers how to make one and how to ask whether the context can render
    // them. Until then (and with null functions) every volume record is skipped.
    using VolumeCreator = std::function<std::unique_ptr<CGLObject>(IChildView* owner)>;
    using VolumeSupportQuery = std::function<bool(IChildView* owner)>;
    static void RegisterVolumeObject(VolumeCreator create, VolumeSupportQuery supported);
};
