// A host for scene objects in tests: every IChildView operation reads or writes a public
// field, and the calls that matter are counted.
#pragma once

#include <string>
#include <vector>

#include "IChildView.h"

// Stands in for IChildView in tests: each getter returns a public field and each setter writes
// one, so a test arranges the view by assigning fields and reads back what the code under test
// set. GetObjectListRevision compares objects with the copy saved at its previous call and bumps
// revision only when they differ. AddPolygonCount adds n and returns the count as it was before
// the addition. SyncButtonsToTree, MakeCurrent and ReleaseCurrent only count their calls. Pointers
// start null, and buttonMode, labelDeclutter and viewSize start at 1, 10 and 1.0.
class FakeChildView : public IChildView {
public:
    int GetButtonBarOffset() override { return buttonBarOffset; }
    int GetButtonMode() override { return buttonMode; }
    void SetButtonMode(int mode) override { buttonMode = mode; }
    SceneFileHeader* GetFileHeader() override { return &header; }
    int GetLoadGeneration() override { return generation; }
    int GetLabelDeclutter() override { return labelDeclutter; }
    std::vector<CGLObject*> GetObjects() override { return objects; }
    // Tests edit objects directly: any change since the last call counts as a new revision.
    unsigned GetObjectListRevision() override {
        if (objects != revisionSeen) {
            revisionSeen = objects;
            ++revision;
        }
        return revision;
    }
    CGLFontManager* GetFontManager() override { return fontManager; }
    int GetPerspective() override { return perspective; }
    double GetViewSize() override { return viewSize; }
    ViewportRecord GetViewport() override { return viewport; }
    int GetTextEncoding() override { return textEncoding; }
    CClientDC* GetClientDC() override { return clientDC; }
    CWnd* GetWnd() override { return wnd; }
    int GetBrightBackground() override { return brightBackground; }
    void SetSkipSlowFrameCheck(int skip) override { skipSlowFrameCheck = skip; }
    std::wstring GetFilePath() override { return filePath; }
    int GetPolygonCount() override { return polygonCount; }
    int AddPolygonCount(int n) override {
        const int before = polygonCount;
        polygonCount += n;
        return before;
    }
    void SyncButtonsToTree() override { ++syncButtonsToTreeCalls; }
    void MakeCurrent() override { ++makeCurrentCalls; }
    void ReleaseCurrent() override { ++releaseCurrentCalls; }

    int buttonBarOffset = 0;
    int buttonMode = 1;
    SceneFileHeader header;
    int generation = 0;
    int labelDeclutter = 10;
    std::vector<CGLObject*> objects;
    std::vector<CGLObject*> revisionSeen;
    unsigned revision = 0;
    CGLFontManager* fontManager = nullptr;
    int perspective = 0;
    double viewSize = 1.0;
    ViewportRecord viewport;
    int textEncoding = 0;
    CClientDC* clientDC = nullptr;
    CWnd* wnd = nullptr;
    int brightBackground = 0;
    int skipSlowFrameCheck = 0;
    std::wstring filePath;
    int polygonCount = 0;
    int syncButtonsToTreeCalls = 0;
    int makeCurrentCalls = 0;
    int releaseCurrentCalls = 0;
};
