#include "GLObjectENV.h"

#include <algorithm>

#include "IEnvironmentTarget.h"

namespace {

// A tagged item that sets an optional value, so that an absent item leaves the view's value
// alone. Like a plain item, an item of another size copies the bytes both have; an empty one
// changes nothing.
template <class T>
class OptionalItem : public ImportOrbiscopeClass::IArrayItem {
public:
    OptionalItem(int itemId, std::optional<T>& destination) : IArrayItem(itemId), dest(&destination) {}
    void Read(ByteCursor& cursor, int size) override {
        const int64 n = std::min<int64>(size, static_cast<int64>(sizeof(T)));
        T value = dest->value_or(T{});
        cursor.Read(&value, n);
        cursor.Skip(size - n);
        if (n > 0) {
            *dest = value;
        }
    }
    std::unique_ptr<IArrayItem> Clone() const override { return std::make_unique<OptionalItem>(*this); }

    std::optional<T>* dest;  // not owned
};

}  // namespace

void EnvironmentSettings::ApplyTo(IEnvironmentTarget& target) const {
    if (aspectMode)
        target.SetAspectMode(*aspectMode);
    if (perspective)
        target.SetPerspective(*perspective);
    if (halfSize)
        target.SetHalfSize(*halfSize);
    if (brightBackground)
        target.SetBrightBackground(*brightBackground);
    if (gradient)
        target.SetGradient(*gradient);
    if (backgroundColor)
        target.SetBackgroundColor(*backgroundColor);
    if (gradientTopColor)
        target.SetGradientTopColor(*gradientTopColor);
    if (gradientBottomColor)
        target.SetGradientBottomColor(*gradientBottomColor);
    if (labelDeclutter)
        target.SetLabelDeclutter(*labelDeclutter);
}

CGLObjectENV::CGLObjectENV(IChildView* ownerView) : CGLObject(L"ENV ", ownerView) {}

void CGLObjectENV::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    // The view implements the settings interface beside IChildView; another host gets the
    // record read and kept, and nothing applied.
    IEnvironmentTarget* target = dynamic_cast<IEnvironmentTarget*>(owner);
    if (!IsTaggedLayout()) {
        ReadLegacy(offset, image);
    } else {
        ReadTagged(offset, image, target);
    }
    if (target) {
        settings.ApplyTo(*target);
    }
}

void CGLObjectENV::ReadLegacy(int64& offset, const FileImage& image) {
    ReadCommon(offset, image);
    const int date = ReadValue<int>(offset, image);
    if (date > kNewestAcceptedDate) {
        throw VersionMismatchError();
    }
    const int aspectMode = ReadValue<int>(offset, image);
    const int perspective = ReadValue<int>(offset, image);
    const float halfSize = ReadValue<float>(offset, image);
    const int width = ReadValue<int>(offset, image);
    const int height = ReadValue<int>(offset, image);
    const int bright = ReadValue<int>(offset, image);
    const uint32_t background = ReadValue<uint32_t>(offset, image);
    const int declutter = ReadValue<int>(offset, image);

    EnvironmentSettings read;
    read.aspectMode = aspectMode;
    read.perspective = perspective;
    read.halfSize = halfSize;
    read.brightBackground = bright;
    read.backgroundColor = background;
    read.labelDeclutter = declutter;
    settings = read;
    windowWidth = width;
    windowHeight = height;
}

void CGLObjectENV::ReadTagged(int64& offset, const FileImage& image, IEnvironmentTarget* target) {
    EnvironmentSettings read;
    // These three are always stored, starting from the current values: the view's half
    // size passed through float, its gradient switch, and 640 x 480.
    float halfSize = static_cast<float>(owner ? owner->GetViewSize() : 1.0);
    int gradient = target ? target->GetGradient() : 0;
    int windowSize[2] = {640, 480};

    offset -= 4;
    ItemReader items;
    items.AddItem(OptionalItem<int>(500, read.aspectMode));
    items.AddItem(OptionalItem<int>(501, read.perspective));
    items.AddPlain(502, halfSize);
    items.AddPlain(503, windowSize, sizeof(int), 2);
    items.AddItem(OptionalItem<int>(504, read.brightBackground));
    items.AddPlain(505, gradient);
    items.AddItem(OptionalItem<uint32_t>(506, read.backgroundColor));
    items.AddItem(OptionalItem<uint32_t>(507, read.gradientTopColor));
    items.AddItem(OptionalItem<uint32_t>(508, read.gradientBottomColor));
    items.AddItem(OptionalItem<int>(509, read.labelDeclutter));
    ReadTaggedRecord(offset, image, items);

    read.halfSize = halfSize;
    read.gradient = gradient;
    settings = read;
    windowWidth = windowSize[0];
    windowHeight = windowSize[1];
}
