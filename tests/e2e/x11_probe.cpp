/*
 * Answers what the X server shows of one process by opening a fresh Xlib connection for each call
 * through Connection, which closes it again on return. top_level_windows and embedded_windows walk
 * the window tree with children, pick the process's windows by their _NET_WM_PID through
 * window_pid, and turn each into a ProcessWindow with describe, which reads geometry, map state,
 * override-redirect, the utility type and the UTF-8 title. tray_host_ready asks who owns the tray
 * selection, and grab_screen reads the root window's pixels into 0xRRGGBB values.
 */
#include "e2e/x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace cellora::testing {

namespace {

// A window may vanish between the query of the tree and the look at it; the
// default handler would end the test on that BadWindow.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

class Connection {
public:
    explicit Connection(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
        // The handler is set for the whole process and stays set after this connection closes;
        // with it, a request on a vanished window fails with a zero status that describe turns
        // into nullopt.
        XSetErrorHandler(ignore_x_error);
    }
    ~Connection() {
        // x_ is null when the display cannot be opened; every public function checks get() before
        // using it.
        if (x_) XCloseDisplay(x_);
    }
    // A copy would close the same display twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* get() const { return x_; }

private:
    Display* x_;
};

std::vector<Window> children(Display* x, Window parent) {
    Window root = 0;
    Window up = 0;
    Window* kids = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    // A window without children may give a null list; the list Xlib allocates must go back through
    // XFree. Children come in stacking order, bottom-most first.
    if (XQueryTree(x, parent, &root, &up, &kids, &count) && kids) {
        out.assign(kids, kids + count);
        XFree(kids);
    }
    return out;
}

std::optional<pid_t> window_pid(Display* x, Window window) {
    const Atom pid_atom = XInternAtom(x, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    // Asks for one 32-bit CARDINAL; Xlib hands format-32 data back as longs, hence the cast. A
    // window without the property gives nullopt, which never equals a pid in the callers'
    // comparisons.
    if (XGetWindowProperty(x, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data) {
        if (format == 32 && items == 1) pid = static_cast<pid_t>(*reinterpret_cast<long*>(data));
        XFree(data);
    }
    return pid;
}

// The window's property `name` of `type`, as its bytes; empty when unset.
std::string property_bytes(Display* x, Window window, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1024, False, type, &actual,
                           &format, &items, &after, &data) == Success &&
        data) {
        // Only 8-bit data of the asked type counts, and items is then a byte count. The length of
        // 1024 is in 32-bit units, so at most 4096 bytes are read.
        if (actual == type && format == 8) out.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return out;
}

bool has_window_type(Display* x, Window window, const char* type_name) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), 0, 32, False,
                           XA_ATOM, &actual, &format, &items, &after, &data) == Success &&
        data) {
        const Atom wanted = XInternAtom(x, type_name, False);
        const auto* types = reinterpret_cast<const Atom*>(data);
        // format-32 atoms arrive as an array of Atom, so each entry compares directly with the
        // interned name.
        for (unsigned long i = 0; format == 32 && i < items; ++i)
            if (types[i] == wanted) found = true;
        XFree(data);
    }
    return found;
}

std::optional<ProcessWindow> describe(Display* x, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, window, &attributes)) return std::nullopt;
    int root_x = 0;
    int root_y = 0;
    Window child = 0;
    // Translating the window's own origin gives its client area in root coordinates, inside any
    // frame a window manager adds.
    if (!XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &root_x, &root_y, &child))
        return std::nullopt;
    ProcessWindow out;
    out.id = window;
    out.at = {root_x, root_y, attributes.width, attributes.height};
    out.viewable = attributes.map_state == IsViewable;
    out.override_redirect = attributes.override_redirect != 0;
    out.utility = has_window_type(x, window, "_NET_WM_WINDOW_TYPE_UTILITY");
    out.title = property_bytes(x, window, "_NET_WM_NAME", XInternAtom(x, "UTF8_STRING", False));
    return out;
}

} // namespace

std::vector<ProcessWindow> top_level_windows(const std::string& display, pid_t pid) {
    const Connection connection(display);
    Display* x = connection.get();
    std::vector<ProcessWindow> out;
    if (!x) return out;
    for (const Window window : children(x, DefaultRootWindow(x))) {
        // Windows without _NET_WM_PID give nullopt and are skipped here.
        if (window_pid(x, window) != pid) continue;
        if (const auto seen = describe(x, window)) out.push_back(*seen);
    }
    return out;
}

std::vector<ProcessWindow> embedded_windows(const std::string& display, pid_t pid) {
    const Connection connection(display);
    Display* x = connection.get();
    std::vector<ProcessWindow> out;
    if (!x) return out;
    // A std::function lets the lambda call itself. The walk stops at the first window the process
    // owns, so that window's own children are never searched.
    const std::function<void(Window)> walk = [&](Window parent) {
        for (const Window window : children(x, parent)) {
            if (window_pid(x, window) == pid) {
                if (const auto seen = describe(x, window); seen && seen->viewable)
                    out.push_back(*seen);
            } else {
                walk(window);
            }
        }
    };
    // Only inside other clients' windows: the process's own top-levels and
    // their children are not embedded anywhere.
    for (const Window top : children(x, DefaultRootWindow(x)))
        if (window_pid(x, top) != pid) walk(top);
    return out;
}

bool tray_host_ready(const std::string& display) {
    const Connection connection(display);
    Display* x = connection.get();
    if (!x) return false;
    // One selection per screen: screen 0 asks for _NET_SYSTEM_TRAY_S0. An owner of 0 (None) means
    // no tray host.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != 0;
}

std::string window_title(const std::string& display, unsigned long window) {
    const Connection connection(display);
    Display* x = connection.get();
    if (!x) return {};
    return property_bytes(x, window, "_NET_WM_NAME", XInternAtom(x, "UTF8_STRING", False));
}

std::optional<ScreenImage> grab_screen(const std::string& display) {
    const Connection connection(display);
    Display* x = connection.get();
    if (!x) return std::nullopt;
    const int screen = DefaultScreen(x);
    ScreenImage out;
    out.width = DisplayWidth(x, screen);
    out.height = DisplayHeight(x, screen);
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(out.width),
                              static_cast<unsigned>(out.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    // Scales a channel's bits to 0..255: a 5-bit red mask 0xf800 gives shift 11 and max 31, so
    // bits 16 become 16 * 255 / 31 = 131; an 8-bit mask 0xff0000 leaves values unchanged.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1u)) ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<unsigned>(((pixel & mask) >> shift) * 255u / max);
    };
    out.pixels.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int px = 0; px < out.width; ++px) {
            // XGetPixel handles any depth and byte order of the image.
            const unsigned long pixel = XGetPixel(image, px, y);
            out.pixels.push_back((channel(pixel, image->red_mask) << 16) |
                                 (channel(pixel, image->green_mask) << 8) |
                                 channel(pixel, image->blue_mask));
        }
    // The image belongs to the caller of XGetImage and is freed once its pixels are copied.
    XDestroyImage(image);
    return out;
}

} // namespace cellora::testing
