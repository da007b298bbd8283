// The picture box's window class, its persistent image and its members.
#include "platform/win/PictureBox.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace platform::win {

namespace {

const char stateKey = 0;
constexpr char16_t kClassName[] = u"PictureBox";
constexpr int kScreenDpi = 96;
constexpr int kTwipsPerPixel = 1440 / kScreenDpi;

}  // namespace

struct PictureBox::State : WindowData {
    HWND hwnd = 0;
    ObjectRef picture;
    bool autoSize = false;
    bool autoRedraw = false;
    Integer scaleMode = vbTwips;
    gdi::OLE_COLOR backColor = 0x8000000F;  // the button face, as a new box has
    gdi::COLORREF back = 0;
    Integer borderStyle = 1;
    Integer appearance = 1;  // 3D, as a new box has
    // The persistent image: a bitmap of the client size in its own context.
    gdi::HBITMAP image = nullptr;
    gdi::HDC imageDc = nullptr;
    gdi::HGDIOBJ oldBitmap = nullptr;
    int imageWidth = 0, imageHeight = 0;

    ~State() override {
        if (imageDc) {
            gdi::SelectObject(imageDc, oldBitmap);
            gdi::DeleteDC(imageDc);
        }
        if (image) gdi::DeleteObject(image);
    }

    SIZE client() const {
        RECT r;
        GetClientRect(hwnd, &r);
        return SIZE{std::max(r.right, 1), std::max(r.bottom, 1)};
    }

    void fill(gdi::HDC dc, int w, int h) const {
        gdi::HBRUSH brush = gdi::CreateSolidBrush(back);
        RECT all{0, 0, w, h};
        gdi::FillRect(dc, &all, brush);
        gdi::DeleteObject(brush);
    }

    void drawPicture(gdi::HDC dc) const {
        if (const auto* p = imaging::PictureOf(picture); p && !p->picture().empty()) {
            const SIZE size = imaging::PictureSizeInPixels(p->picture(), kScreenDpi, kScreenDpi);
            imaging::RenderPicture(dc, p->picture(), 0, 0, size.cx, size.cy);
        }
    }

    // The image follows the client size; what was drawn stays where it was.
    void sizeImage() {
        const SIZE c = client();
        if (image && c.cx == imageWidth && c.cy == imageHeight) return;
        gdi::HBITMAP fresh = gdi::CreateBitmap(c.cx, c.cy, 1, 32, nullptr);
        if (!fresh) return;
        if (!imageDc) {
            imageDc = gdi::CreateCompatibleDC(nullptr);
            oldBitmap = gdi::SelectObject(imageDc, fresh);
        } else {
            gdi::HDC tmp = gdi::CreateCompatibleDC(nullptr);
            gdi::HGDIOBJ old = gdi::SelectObject(tmp, fresh);
            fill(tmp, c.cx, c.cy);
            gdi::BitBlt(tmp, 0, 0, imageWidth, imageHeight, imageDc, 0, 0, gdi::SRCCOPY);
            gdi::SelectObject(tmp, old);
            gdi::DeleteDC(tmp);
            gdi::SelectObject(imageDc, fresh);
            gdi::DeleteObject(image);
        }
        if (!image) fill(imageDc, c.cx, c.cy);
        image = fresh;
        imageWidth = c.cx;
        imageHeight = c.cy;
    }

    void paint(gdi::HDC dc) {
        const SIZE c = client();
        if (autoRedraw) {
            gdi::BitBlt(dc, 0, 0, c.cx, c.cy, imageDc, 0, 0, gdi::SRCCOPY);
        } else {
            fill(dc, c.cx, c.cy);
            drawPicture(dc);
        }
    }

    void cls() {
        sizeImage();
        fill(imageDc, imageWidth, imageHeight);
        drawPicture(imageDc);
        InvalidateRect(hwnd, nullptr, false);
    }

    // A fixed single border is a sunken client edge in 3D and a plain line
    // when flat; the client area, and so the scale size, shrinks with it.
    void applyFrame() {
        LONG s = GetWindowLong(hwnd, GWL_STYLE) & ~LONG(WS_BORDER);
        LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE) & ~LONG(WS_EX_CLIENTEDGE);
        if (borderStyle == 1) {
            if (appearance == 1) ex |= LONG(WS_EX_CLIENTEDGE);
            else s |= LONG(WS_BORDER);
        }
        SetWindowLong(hwnd, GWL_STYLE, s);
        SetWindowLong(hwnd, GWL_EXSTYLE, ex);
        SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        sizeImage();
    }

    double toPixels(double v) const { return scaleMode == vbTwips ? v / kTwipsPerPixel : v; }
    double fromPixels(double v) const { return scaleMode == vbTwips ? v * kTwipsPerPixel : v; }
};

namespace {

std::shared_ptr<PictureBox::State> stateOf(HWND h) {
    return std::static_pointer_cast<PictureBox::State>(GetWindowData(h, &stateKey));
}

LRESULT pictureBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;  // painting covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT ps;
        gdi::HDC dc = BeginPaint(h, &ps);
        if (auto st = stateOf(h)) st->paint(dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SIZE:
        if (auto st = stateOf(h)) st->sizeImage();
        break;
    default: break;
    }
    return DefWindowProc(h, message, wParam, lParam);
}

// The class exists once per window system; tests that reset the system
// find it gone and make it again.
void ensureClass() {
    WNDCLASS wc;
    if (GetClassInfo(kClassName, &wc)) return;
    wc = WNDCLASS{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = pictureBoxProc;
    wc.lpszClassName = kClassName;
    RegisterClass(wc);
}

}  // namespace

PictureBox::PictureBox(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::shared_ptr<PictureBox> PictureBox::Create(HWND parent, int x, int y, int width, int height, bool visible) {
    ensureClass();
    const DWORD style = (parent ? WS_CHILD : WS_POPUP) | (visible ? WS_VISIBLE : 0);
    HWND h = CreateWindowEx(WS_EX_CLIENTEDGE, kClassName, Text(), style, x, y, width, height, parent, 0);
    if (!h) raise(err::CantCreateObject);
    auto state = std::make_shared<State>();
    state->hwnd = h;
    gdi::OleTranslateColor(state->backColor, nullptr, &state->back);
    SetWindowData(h, &stateKey, state);
    state->cls();
    return std::shared_ptr<PictureBox>(new PictureBox(state));
}

PictureBox::~PictureBox() {
    if (IsWindow(state_->hwnd)) DestroyWindow(state_->hwnd);
}

HWND PictureBox::hWnd() const { return state_->hwnd; }

gdi::HDC PictureBox::hDC() {
    if (state_->autoRedraw) {
        state_->sizeImage();
        return state_->imageDc;
    }
    return GetDC(state_->hwnd);
}

ObjectRef PictureBox::Picture() const {
    // An empty picture object rather than Nothing, as the classic box has:
    // callers read its Handle straight away.
    return state_->picture ? state_->picture : ObjectRef(imaging::MakePicture({}));
}

void PictureBox::Picture(const ObjectRef& picture) {
    const imaging::StdPicture* p = imaging::PictureOf(picture);
    state_->picture = p && !p->picture().empty() ? picture : nullptr;
    if (state_->autoSize && p && !p->picture().empty()) {
        const SIZE size = imaging::PictureSizeInPixels(p->picture(), kScreenDpi, kScreenDpi);
        RECT window, client;
        GetWindowRect(state_->hwnd, &window);
        GetClientRect(state_->hwnd, &client);
        const int frameX = (window.right - window.left) - client.right;
        const int frameY = (window.bottom - window.top) - client.bottom;
        SetWindowPos(state_->hwnd, 0, 0, 0, size.cx + frameX, size.cy + frameY,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    state_->cls();
}

ObjectRef PictureBox::Image() {
    state_->sizeImage();
    gdi::HBITMAP copy = gdi::CreateBitmap(state_->imageWidth, state_->imageHeight, 1, 32, nullptr);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, copy);
    gdi::BitBlt(dc, 0, 0, state_->imageWidth, state_->imageHeight, state_->imageDc, 0, 0, gdi::SRCCOPY);
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return imaging::MakePicture(gdi::PictureFromBitmap(copy));
}

bool PictureBox::AutoSize() const { return state_->autoSize; }
void PictureBox::AutoSize(bool v) {
    state_->autoSize = v;
    if (v && state_->picture) Picture(ObjectRef(state_->picture));
}
bool PictureBox::AutoRedraw() const { return state_->autoRedraw; }
void PictureBox::AutoRedraw(bool v) {
    state_->autoRedraw = v;
    if (v) state_->sizeImage();
}

Integer PictureBox::ScaleMode() const { return state_->scaleMode; }
void PictureBox::ScaleMode(Integer mode) {
    if (mode != vbTwips && mode != vbPixels) raise(err::InvalidPropertyValue);
    state_->scaleMode = mode;
}
Single PictureBox::ScaleWidth() const { return Single(state_->fromPixels(state_->client().cx)); }
Single PictureBox::ScaleHeight() const { return Single(state_->fromPixels(state_->client().cy)); }

namespace {

RECT placeInParent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(0, GetParent(h), corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

Long PictureBox::Left() const { return placeInParent(state_->hwnd).left; }
Long PictureBox::Top() const { return placeInParent(state_->hwnd).top; }
Long PictureBox::Width() const {
    RECT r = placeInParent(state_->hwnd);
    return r.right - r.left;
}
Long PictureBox::Height() const {
    RECT r = placeInParent(state_->hwnd);
    return r.bottom - r.top;
}
void PictureBox::Left(Long v) { MoveWindow(state_->hwnd, v, Top(), Width(), Height()); }
void PictureBox::Top(Long v) { MoveWindow(state_->hwnd, Left(), v, Width(), Height()); }
void PictureBox::Width(Long v) {
    if (v < 0) raise(err::InvalidPropertyValue);
    MoveWindow(state_->hwnd, Left(), Top(), v, Height());
}
void PictureBox::Height(Long v) {
    if (v < 0) raise(err::InvalidPropertyValue);
    MoveWindow(state_->hwnd, Left(), Top(), Width(), v);
}

gdi::OLE_COLOR PictureBox::BackColor() const { return state_->backColor; }
void PictureBox::BackColor(gdi::OLE_COLOR color) {
    gdi::COLORREF c;
    if (gdi::OleTranslateColor(color, nullptr, &c) != gdi::S_OK) raise(err::InvalidPropertyValue);
    state_->backColor = color;
    state_->back = c;
    // A new background colour clears the box, as it always did.
    state_->cls();
}

Integer PictureBox::BorderStyle() const { return state_->borderStyle; }
void PictureBox::BorderStyle(Integer style) {
    if (style != 0 && style != 1) raise(err::InvalidPropertyValue);
    state_->borderStyle = style;
    state_->applyFrame();
}

Integer PictureBox::Appearance() const { return state_->appearance; }
void PictureBox::Appearance(Integer appearance) {
    if (appearance != 0 && appearance != 1) raise(err::InvalidPropertyValue);
    state_->appearance = appearance;
    state_->applyFrame();
}

void PictureBox::Cls() { state_->cls(); }

void PictureBox::Refresh() {
    InvalidateRect(state_->hwnd, nullptr, false);
    UpdateWindow(state_->hwnd);
}

void PictureBox::PaintPicture(const ObjectRef& picture, Single x, Single y, std::optional<Single> width,
                              std::optional<Single> height) {
    const imaging::StdPicture* p = imaging::PictureOf(picture);
    if (!p) raise(err::InvalidProcedureCall);
    if (p->picture().empty()) return;
    const SIZE own = imaging::PictureSizeInPixels(p->picture(), kScreenDpi, kScreenDpi);
    auto px = [&](double v) { return int(std::lround(state_->toPixels(v))); };
    gdi::HDC dc = hDC();
    imaging::RenderPicture(dc, p->picture(), px(x), px(y), width ? px(*width) : own.cx,
                           height ? px(*height) : own.cy);
    if (state_->autoRedraw) InvalidateRect(state_->hwnd, nullptr, false);
}

Text PictureBox::typeName() const { return u"PictureBox"; }

const com::DispatchTable* PictureBox::dispatchTable() const noexcept {
    using namespace com;
    using C = PictureBox;
    static const DispatchTable table = dispatchTableOf<C>(u"PictureBox", {
        {u"hWnd", VbGet, [](C& c) { return Long(c.hWnd()); }},
        {u"hDC", VbGet, [](C& c) { return Long(uint32_t(reinterpret_cast<uintptr_t>(c.hDC()))); }},
        {u"Picture", VbGet, [](C& c) { return c.Picture(); }},
        {u"Picture", VbSet, [](C& c, Args a) { c.Picture(a[0].toObject()); }, 1},
        {u"Picture", VbLet, [](C& c, Args a) { c.Picture(a[0].toObject()); }, 1},
        {u"Image", VbGet, [](C& c) { return c.Image(); }},
        {u"AutoSize", VbGet, [](C& c) { return c.AutoSize(); }},
        {u"AutoSize", VbLet, [](C& c, Args a) { c.AutoSize(a[0].toBool()); }, 1},
        {u"AutoRedraw", VbGet, [](C& c) { return c.AutoRedraw(); }},
        {u"AutoRedraw", VbLet, [](C& c, Args a) { c.AutoRedraw(a[0].toBool()); }, 1},
        {u"ScaleMode", VbGet, [](C& c) { return c.ScaleMode(); }},
        {u"ScaleMode", VbLet, [](C& c, Args a) { c.ScaleMode(a[0].toInteger()); }, 1},
        {u"ScaleWidth", VbGet, [](C& c) { return c.ScaleWidth(); }},
        {u"ScaleHeight", VbGet, [](C& c) { return c.ScaleHeight(); }},
        {u"Left", VbGet, [](C& c) { return c.Left(); }},
        {u"Left", VbLet, [](C& c, Args a) { c.Left(a[0].toLong()); }, 1},
        {u"Top", VbGet, [](C& c) { return c.Top(); }},
        {u"Top", VbLet, [](C& c, Args a) { c.Top(a[0].toLong()); }, 1},
        {u"Width", VbGet, [](C& c) { return c.Width(); }},
        {u"Width", VbLet, [](C& c, Args a) { c.Width(a[0].toLong()); }, 1},
        {u"Height", VbGet, [](C& c) { return c.Height(); }},
        {u"Height", VbLet, [](C& c, Args a) { c.Height(a[0].toLong()); }, 1},
        {u"BackColor", VbGet, [](C& c) { return Long(c.BackColor()); }},
        {u"BackColor", VbLet, [](C& c, Args a) { c.BackColor(gdi::OLE_COLOR(a[0].toLong())); }, 1},
        {u"BorderStyle", VbGet, [](C& c) { return c.BorderStyle(); }},
        {u"BorderStyle", VbLet, [](C& c, Args a) { c.BorderStyle(a[0].toInteger()); }, 1},
        {u"Appearance", VbGet, [](C& c) { return c.Appearance(); }},
        {u"Appearance", VbLet, [](C& c, Args a) { c.Appearance(a[0].toInteger()); }, 1},
        {u"Cls", VbMethod, [](C& c) { c.Cls(); }},
        {u"Refresh", VbMethod, [](C& c) { c.Refresh(); }},
        {u"PaintPicture", VbMethod, [](C& c, Args a) {
             auto opt = [](const Variant& v) {
                 return v.isMissing() ? std::nullopt : std::optional<Single>(v.toSingle());
             };
             c.PaintPicture(a[0].toObject(), a[1].toSingle(), a[2].toSingle(), opt(a[3]), opt(a[4]));
         }, 3, {Variant::missing(), Variant::missing()}},
    });
    return &table;
}

}  // namespace platform::win
