// Base of every scene object: the common block of both record layouts, the field's camera
// matrix, the bounding box, the animation counter and the per-object draw preamble.
#pragma once

#include <cfloat>
#include <climits>
#include <string>

#include "FileImage.h"
#include "IChildView.h"
#include "ItemReader.h"

class CGLObjectFLD;

// An object's animation counter. count is the number of frames; step how many frames one
// tick advances; paused freezes the animation while Ctrl is held.
struct AnimState {
    int frame = 0;
    int count = INT_MAX;
    int step = 1;
    bool paused = false;
};

// Layer of an object, matched against the render phase: scene in phase 1, foreground in
// phase 2, background in phase 0.
enum DrawLayer : int { kLayerScene = 0, kLayerForeground = 1, kLayerBackground = 2 };

// The common items of a tagged object record.
struct ObjectHeader {
    int id = -1;
    int fieldId = -1;
    int layer = 0;
    float scale = 1.0f;
    float alpha = 1.0f;
    bool fixed = false;
    bool textured = false;
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Reads the common items 1 to 8 of the next hdrLen bytes into header.
void ReadHeaderItems(ByteCursor& cursor, int hdrLen, ObjectHeader& header);

class CGLObject {
public:
    CGLObject(const wchar_t* tag, IChildView* owner);
    CGLObject(const CGLObject&) = delete;
    CGLObject& operator=(const CGLObject&) = delete;
    virtual ~CGLObject();

    // Reads the object's record. offset is the payload start; image ends at the payload
    // end. length is the payload length. Raises SceneFormatError on malformed bytes.
    virtual void ReadData(int64& offset, const FileImage& image, int length) = 0;
    // Mouse clicks handed to the object; return 1 when handled.
    virtual int OnLButtonDown(POINT point) = 0;
    virtual int OnLButtonUp(POINT point) = 0;
    // One animation tick (the idle tick calls it at the animation rate).
    virtual void AdvanceFrame() {}
    // Whether AdvanceFrame can change anything of this object. The view asks once per change
    // of its object list (a load, a cycle step) and ticks only the objects that say yes, so
    // a class whose AdvanceFrame does something must say so here.
    virtual bool IsAnimated() const { return false; }
    virtual bool Query() { return false; }
    // Frees the object's OpenGL names (display lists, textures, buffers, programs) and
    // nothing else: the view calls it when its context goes away, and the widget may go on
    // with a new context (moved into another window), in which the next Draw builds the
    // names again from what the object read. Needs the view's context current; the
    // destructor of every kind with names calls it. A kind without names keeps this default.
    virtual void ReleaseGL() {}
    // Does ahead of the next draw the work that draw would do first (a surface's polygon
    // sort), without drawing and without recording display lists; needs the view's context
    // current.
    virtual void PrepareGL() {}
    // Display lists wait until a frame has shown the object: until then it draws from its
    // arrays. The view asks how many vertices are still to be recorded (a measure of the
    // time the recording takes; 0 when nothing is pending) and has them recorded in pieces
    // in idle time with CompileList, which stops at the first piece end past vertexBudget and
    // returns the vertices it recorded. Both need the view's context current.
    virtual int64 PendingListVertices() const { return 0; }
    virtual int64 CompileList(int64 /*vertexBudget*/) { return 0; }
    virtual void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) = 0;
    // The window pixels a Draw under the current matrices and viewport would pass over, for
    // the kinds whose drawing costs the view meters per frame (the ray-cast volumes: the
    // rectangle they cast over); 0 for every other kind. Draws nothing; needs the view's
    // context current.
    virtual int64 DrawPixelArea() { return 0; }

    // Legacy 144-byte common block; offset advances by 144.
    void ReadCommon(int64& offset, const FileImage& image);
    // Tagged common block: the leading 0, hdrLen and the common items. Returns hdrLen + 8.
    int64 ReadHeader2(ByteCursor& cursor);
    void ApplyHeader(const ObjectHeader& header);

    // Copies m into cameraMatrix and its inverse into cameraInverse; a singular m leaves
    // cameraInverse as it was and returns 0.
    int SetMatrix(const double m[16]);

    // The only caller of Draw: skips objects of another layer, sets up the model-view
    // matrix of the object's placement, turns texturing off and depth writes on.
    void DrawInPass(POINT cursor, const ViewportRecord* viewport, int transparentPass, int phase);
    // DrawPixelArea for the draw DrawInPass would make in phase (the placement's model-view
    // matrix loaded as it loads it); 0 when the object's layer is not drawn in that phase.
    int64 PixelAreaInPass(int phase);
    // Loads the model-view matrix of the object's placement: the view scaling times
    // PlacementMatrix.
    void LoadPlacement() const;
    // Whether an object of this layer is drawn in the given render phase.
    static bool LayerInPhase(int layer, int phase);
    // The placement matrix DrawInPass multiplies onto the view scaling.
    void PlacementMatrix(double out[16]) const;

    // The plain animation step: frame = (frame + step) mod count, 0 when count is 0.
    void StepAnimation();

    bool GetFixed() const { return fixed; }
    void SetFixed(bool value) { fixed = value; }
    void SetLayer(int value) { layer = value; }
    const std::wstring& Tag() const { return tag; }

    IChildView* owner;
    int generation;
    double objectMatrix[16];
    double cameraMatrix[16];
    double cameraInverse[16];
    float bbox[6] = {FLT_MAX,  -FLT_MAX, FLT_MAX,
                     -FLT_MAX, FLT_MAX,  -FLT_MAX};  // xmin, xmax, ymin, ymax, zmin, zmax
    AnimState anim;
    std::wstring tag;
    int id = -1;
    int fieldId = -1;
    float scale = 1.0f;
    float alpha = 1.0f;
    bool fixed = false;
    int layer = kLayerScene;
    bool textured = false;
    int visible = 1;
    CGLObjectFLD* field = nullptr;

protected:
    // True when the owner's file is of version 2 or later (tagged layout).
    bool IsTaggedLayout() const;
    // The framing every ReadData2 shares: at offset stands the record's length word; reads
    // the common block, runs classItems over the rest of the record and advances offset
    // past it.
    void ReadTaggedRecord(int64& offset, const FileImage& image, ItemReader& classItems);
    // Widens the bounding box to hold p.
    void GrowBBox(float x, float y, float z);
};
