/*
 * Loads a surface scene by giving LoadRecords a factory that turns each record's tag into a POLY,
 * POL2 or TEX object owned by the view.
 */
#include "PolySceneSupport.h"

#include <string>

#include "GLObjectPOL2.h"
#include "GLObjectPOLY.h"
#include "GLObjectTEX.h"
#include "RecordLoadSupport.h"

ObjectList LoadSurfaceScene(const scenewriter::SceneWriter& writer, FakeChildView& view,
                            std::vector<int64>* readerEnds) {
    return LoadRecords(writer, view, readerEnds, [](const char* tag, FakeChildView& owner) {
        std::unique_ptr<CGLObject> object;
        const std::string name(tag);
        if (name == "POLY") {
            object = std::make_unique<CGLObjectPOLY>(&owner);
        } else if (name == "POL2") {
            object = std::make_unique<CGLObjectPOL2>(&owner);
        } else if (name == "TEX ") {
            // The texture tag ends in a space, making four characters, and must match exactly.
            object = std::make_unique<CGLObjectTEX>(&owner);
        }
        // Any other tag leaves this pointer empty.
        return object;
    });
}
