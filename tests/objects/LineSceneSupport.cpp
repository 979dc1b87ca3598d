/*
 * Loads writer-made line and fan records through the shared record loader, making each object from
 * its record tag.
 */
#include "LineSceneSupport.h"

#include "ObjectFactory.h"
#include "RecordLoadSupport.h"

LineObjects LoadLineScene(const scenewriter::SceneWriter& writer, FakeChildView& view,
                          std::vector<int64>* readerEnds) {
    return LoadRecords(writer, view, readerEnds, [](const char* tag, FakeChildView& owner) {
        return ObjectFactory::Create(tag, &owner);
    });
}
