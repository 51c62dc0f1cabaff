#pragma once
// The platform-neutral half of the editor: owns the controls and an off-screen surface of the
// editor's size, collects dirty controls and repaints them in list order, routes mouse and key
// events to the right control, carries parameter values between the plug-in and the controls,
// opens value entry, and loads images and fonts through two process-wide caches. Images are laid
// out from their headers' sizes and decoded by the first paint of a window that shows them.
//
// Threads: every event entry point, CollectDirtyRect, Paint, the drawing operations and
// PromptParameterInput run on the window thread without the plug-in lock. SetParameterFromPlugin
// also runs on host threads with the plug-in lock held; it only changes control values and
// dirty marks. The core has no lock of its own.
#include "EditorTypes.h"
#include "IEditorLink.h"
#include "ImageSet.h"
#include "PointerList.h"

#include <cstdint>
#include <string>

class CachedImage;
class IControl;
class IEffectBase;
class IEffectParam;
class KitBitmap;
class KitFont;
class KitSysBitmap;

class IGraphics : public IEditorLink
{
public:
    IGraphics(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate);
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // ---- Platform operations, in slot order; the window class overrides them. -------------------
    // The defaults describe an editor without a window.
    // Copies rect of the drawing surface to the screen.
    virtual bool UpdateScreen(const ControlRect& rect);
    // Shows the menu; returns it with chosenIndex set when the user chose an item, else null.
    virtual PopupMenu* ShowPopupMenu(PopupMenu* menu, const ControlRect& rect);
    // Opens a text box; the window later calls control->SetValueFromUser with the normalized result.
    virtual void ShowTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                               const char* initialText, IEffectParam* param);
    virtual bool OpenUrl(const char* url, const char* windowTitle, const char* confirmText,
                         const char* errorText);
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    virtual void* WindowHandle();
    // Deletes every control, last first, then the drawing surface. Cached images and fonts stay.
    ~IGraphics() override;
    // A new bitmap owned by the caller, or null. Any thread: DecodeImages calls it from several
    // threads at once, so it may touch nothing but the resource.
    virtual KitBitmap* LoadResourceBitmap(int32_t resourceId, const char* name);
    // The size of the image LoadResourceBitmap would make, read without decoding it; false when
    // unknown, and LoadBitmapStrip then decodes at once to learn it.
    virtual bool ReadResourceBitmapSize(int32_t resourceId, const char* name, int32_t& width,
                                        int32_t& height);

    // ---- IEditorLink ------------------------------------------------------------------------------
    int32_t EditorWidth() const override { return width; }
    int32_t EditorHeight() const override { return height; }
    // Host threads under the plug-in lock, or the window thread. A real value is first converted
    // with the parameter's ToNormalized. Nothing is drawn; bound controls only become dirty.
    void SetParameterFromPlugin(int32_t paramIndex, double value, bool isNormalized) override;
    // Asks for a KitSysBitmap of width x height, made when first used (DrawSurface, Paint): an
    // instance whose editor never shows needs none, and on some systems the first drawing
    // context a process makes costs a host scanning the plug-in tens of milliseconds (Wine
    // loads its display driver then). Called once when the editor is attached.
    void CreateDrawSurface() override;

    // ---- Construction -------------------------------------------------------------------------------
    // Takes ownership; the control's index is its position in the list.
    void AddControl(IControl* control);
    // Inserts the background (an IBitmapControl drawn by copy) at index 0.
    void SetBackground(const ImageSet& set);
    // Finds the image in the process-wide cache (by the id of its first 1x part), or caches it
    // with no pixels yet and the set's frame size (ReadResourceBitmapSize's when it has none). The editor remembers it for
    // DecodeImages. The set's records must outlive the editor (they are constant tables).
    BitmapStrip LoadBitmapStrip(const ImageSet& set);
    // The same for an image stored as one resource at 1x only (enlarged at larger scales).
    void SetBackground(int32_t resourceId, const char* name);
    BitmapStrip LoadBitmapStrip(int32_t resourceId, const char* name, int32_t frames);
    // Window thread, never under the plug-in lock (it takes as long as the decoding). Decodes
    // every image this editor uses that no editor has decoded yet, each on its own thread, while
    // this thread makes the text controls' fonts, and returns how many images are still without
    // pixels. Paint calls it once per window.
    int32_t DecodeImages();

    // ---- Scale (window thread) ----------------------------------------------------------------------
    // The layout is defined at 1x; the editor is shown at one scale factor, which multiplies the
    // window size, every control's rectangle (and so hit testing and drag scales), the text
    // sizes and the entry box, and picks the images drawn at that size. It is chosen, in order,
    // from the user's choice, the host's explicit request (a content-scale factor), the
    // system's (the screen's DPI), else 1x; 0 withdraws a source. Factors are kept between
    // kMinScale and kMaxScale, in hundredths. A change resizes the surface and an open window
    // and tells the plug-in the new size (whose adapter tells the host).
    static constexpr double kMinScale = 1.0;
    static constexpr double kMaxScale = 2.0;
    // IEditorLink: the host's request. False for a factor that is not a scale (negative, not a
    // number); factors outside kMinScale..kMaxScale are taken at the nearest end.
    bool SetContentScale(double factor) override;
    void SetSystemScale(double factor);
    void SetUserScale(double factor);
    double Scale() const { return scale; }
    double UserScale() const { return userScale; }
    double ContentScale() const { return contentScale; }
    double SystemScale() const { return systemScale; }
    int32_t LayoutWidth() const { return layoutWidth; }
    int32_t LayoutHeight() const { return layoutHeight; }
    // Window thread. The user's choice of size, offered by a right click on the background:
    // automatic (the host's or the system's scale) or one of kUserScales; the chosen one is
    // checked.
    static constexpr double kUserScales[] = {1.0, 1.5, 2.0};
    void OfferScaleMenu(int32_t x, int32_t y);
    // The factor a scale source's value becomes, or 0 for none (0, negative, not a number).
    static double NormalizeScale(double factor);
    // IEditorLink: the system's scale for the screen, from ReadScreenScale(null).
    void UpdateScreenScale() override;
    // The window layer: the scale of the screen `nearWindow` (a window handle) is on, or of the
    // system's main screen for null; 0 when the system does not say. Editors without a
    // window have no screen.
    virtual double ReadScreenScale(void* nearWindow);

    // ---- Drawing (window thread) ------------------------------------------------------------------
    // rect is in/out: grown by the union of every dirty control's non-empty rectangle; an empty
    // rect is replaced by the first. True when at least one control needed drawing.
    bool CollectDirtyRect(ControlRect& rect);
    // Redraws every control meeting updateRect into the surface, marks every control clean and
    // hands the rectangle to UpdateScreen. The first paint of each window first runs DecodeImages.
    bool Paint(const ControlRect& updateRect);
    // Frame numbers start at 1. A null blend is alpha-over at weight 1.
    bool DrawBitmapFrame(const BitmapStrip& strip, const ControlRect& destRect, int32_t frame,
                         const DrawBlend* blend);
    // Draws from (srcX, srcY) of the strip into destRect, clipped to the current paint's rectangle.
    bool DrawBitmapRegion(const BitmapStrip& strip, const ControlRect& destRect, int32_t srcX, int32_t srcY,
                          const DrawBlend* blend);
    // False when no font can be made for the style. The text may run past rect but, like every
    // drawing operation, is clipped to the current paint's rectangle.
    bool DrawStyledText(TextStyle& style, const char* text, const ControlRect& rect);
    // The process-wide font for the style's (size, orientation, style, name), created on first use
    // and stored in style.cachedFont; null when the system cannot create it.
    KitFont* FontForStyle(TextStyle& style);

    // ---- Events (window thread) ---------------------------------------------------------------------
    void HandleMouseDown(int32_t x, int32_t y, const MouseModifiers& mods);
    void HandleMouseUp(int32_t x, int32_t y, const MouseModifiers& mods);
    void HandleMouseDrag(int32_t x, int32_t y, const MouseModifiers& mods);
    // Always false: the window must not capture the mouse after a double click.
    bool HandleMouseDoubleClick(int32_t x, int32_t y, const MouseModifiers& mods);
    void HandleMouseWheel(int32_t x, int32_t y, const MouseModifiers& mods, int32_t delta);
    // Hover tracking is off: does nothing, false.
    bool HandleMouseHover(int32_t x, int32_t y, const MouseModifiers& mods);
    // Whether a control handled the key; the window passes unhandled keys on to the host.
    bool HandleKeyDown(int32_t x, int32_t y, int32_t key);
    // Topmost control that is not greyed and is hit, or -1.
    int32_t ControlIndexAt(int32_t x, int32_t y);

    // ---- Value entry (window thread) ----------------------------------------------------------------
    // A popup menu for enumerated parameters (and boolean ones with display texts), else a text box.
    void PromptParameterInput(IControl* control, IEffectParam* param, const ControlRect* rect);

    // ---- Access ---------------------------------------------------------------------------------------
    int32_t ControlCount() const { return controls.Count(); }
    IControl* ControlAt(int32_t index) const { return controls.Get(index); }
    IEffectBase* Plugin() const { return plugin; }
    const ControlRect& DrawRect() const { return drawRect; }
    // Window thread. The surface, made now if it was asked for and is not there yet; or null.
    KitSysBitmap* DrawSurface() const;
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t FrameRate() const { return frameRate; }
    int32_t CaptureIndex() const { return captureIndex; }
    int32_t MouseX() const { return mouseX; }
    int32_t MouseY() const { return mouseY; }

protected:
    void ReleaseCapture();
    // The window layer resizes an open window to width x height; called after every change.
    virtual void WindowScaleChanged() {}
    // For a window layer's OpenWindow, before the window exists: applies the scale of the
    // screen nearWindow is on. True when that changed the size, which the host read before;
    // the window then opens at the new size and asks the host for the room once it exists.
    bool ApplyScreenScaleBeforeOpen(void* nearWindow);
    void ApplyScale();

    // What DecodeImages needs to decode one image again: the cache entry and how it is stored.
    // `shown` is the image drawn at the current scale: `image` itself at 1x, else one made for
    // that scale (the 2x image, resized unless the scale is 2x). An image named by id and name
    // alone keeps its one part here (`ownPart`, `ownName`), which `set` points to.
    struct EditorImage
    {
        CachedImage* image;
        ImageSet set;
        CachedImage* shown;
        ImagePart ownPart{};
        std::string ownName;
    };
    CachedImage* CacheImage(const ImageSet& set);
    void RememberImage(CachedImage* image, const ImageSet& set, const char* ownName);
    BitmapStrip LoadStrip(const ImageSet& set, const char* ownName);
    void AddBackground(const BitmapStrip& strip);
    void DecodeImage(const EditorImage& entry);
    // The scaled images of every entry, found or cached (without pixels) for the current scale.
    void FindShownImages();
    // Any thread. The entry's image from its form at `storedScale` (1 or 2), its parts decoded
    // side by side, the differences added up and the frames brought to width x height; null
    // when it cannot be had.
    KitBitmap* LoadForm(const EditorImage& entry, const ImageForm& form, int32_t storedScale, int32_t width,
                        int32_t height);
    // The strip as drawn at the current scale.
    BitmapStrip ShownStrip(const BitmapStrip& strip) const;

    PointerList<IControl> controls;
    PointerList<EditorImage> images; // every cached image a strip of this editor refers to
    bool imagesTried = false;
    void* imagesTriedWindow = nullptr;
    IEffectBase* plugin;
    ControlRect drawRect;
    mutable KitSysBitmap* drawSurface = nullptr; // made by DrawSurface on first use
    bool drawSurfaceWanted = false;
    int32_t width; // window pixels, at the current scale
    int32_t height;
    int32_t layoutWidth; // at 1x
    int32_t layoutHeight;
    double scale = 1.0;
    double contentScale = 0.0; // the sources of the scale; 0 for none
    double systemScale = 0.0;
    double userScale = 0.0;
    int32_t frameRate;
    int32_t captureIndex = -1;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
};
