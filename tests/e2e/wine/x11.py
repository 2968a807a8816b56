"""The X server's view of a wine program: its top-level windows, their size,
the screen's pixels, and the close request a window manager sends.

Plain ctypes over libX11, so the test needs nothing that the X server's own
packages do not bring.
"""
import ctypes
import ctypes.util
import select
import time

_x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong

_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XDefaultRootWindow.restype = Window
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = Atom
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XQueryTree.argtypes = [
    ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
    ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_x.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
_x.XPending.argtypes = [ctypes.c_void_p]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                         ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x.XSetErrorHandler.restype = ctypes.c_void_p
_x.XSetErrorHandler.argtypes = [ctypes.c_void_p]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", Window),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", Window), ("message_type", Atom), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]

IS_VIEWABLE = 2
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XA_CARDINAL = 6
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF

# A window that goes away between listing and asking is no failure: ignore
# the X errors that this brings instead of ending the process.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda display, error: 0)
_x.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))


class Display:
    def __init__(self, name):
        self._d = _x.XOpenDisplay(name.encode())
        if not self._d:
            raise RuntimeError(f"cannot open display {name}")
        self.root = _x.XDefaultRootWindow(self._d)
        # Every window that appears, changes size or goes away wakes us.
        _x.XSelectInput(self._d, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        _x.XFlush(self._d)

    def close(self):
        _x.XCloseDisplay(self._d)

    def _atom(self, name):
        return _x.XInternAtom(self._d, name.encode(), 0)

    def _cardinal(self, window, name):
        kind, fmt = Atom(), ctypes.c_int()
        count, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = _x.XGetWindowProperty(self._d, window, self._atom(name), 0, 1, 0, XA_CARDINAL,
                                       ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                       ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        value = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if count.value else None
        _x.XFree(data)
        return value

    def top_level_windows(self, pid):
        """The viewable children of the root that `pid` owns, as (id, width, height)."""
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _x.XQueryTree(self._d, self.root, ctypes.byref(root), ctypes.byref(parent),
                             ctypes.byref(children), ctypes.byref(count)):
            return []
        found = []
        for i in range(count.value):
            window = children[i]
            if self._cardinal(window, "_NET_WM_PID") != pid:
                continue
            attributes = XWindowAttributes()
            if not _x.XGetWindowAttributes(self._d, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state == IS_VIEWABLE and not attributes.override_redirect:
                found.append((window, attributes.width, attributes.height))
        if children:
            _x.XFree(children)
        return found

    def wait_until(self, condition, deadline):
        """Re-checks `condition` on every change of the root's children until
        it returns something true or the deadline (time.monotonic) passes."""
        fd = _x.XConnectionNumber(self._d)
        event = (ctypes.c_long * 24)()
        while True:
            result = condition()
            if result:
                return result
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            if not _x.XPending(self._d):
                # Events from the X server, or a second, for conditions that
                # no X event announces (a file, a process).
                select.select([fd], [], [], min(left, 1.0))
            while _x.XPending(self._d):
                _x.XNextEvent(self._d, event)

    def request_close(self, window):
        """What a window manager's close button sends: WM_DELETE_WINDOW."""
        message = XClientMessageEvent()
        message.type = 33  # ClientMessage
        message.window = window
        message.message_type = self._atom("WM_PROTOCOLS")
        message.format = 32
        message.data[0] = self._atom("WM_DELETE_WINDOW")
        message.data[1] = 0  # CurrentTime
        sent = _x.XSendEvent(self._d, window, 0, 0, ctypes.byref(message))
        _x.XSync(self._d, 0)
        return sent != 0

    def grab_screen(self):
        """The whole screen as a Pillow RGB image."""
        from PIL import Image

        attributes = XWindowAttributes()
        _x.XGetWindowAttributes(self._d, self.root, ctypes.byref(attributes))
        pointer = _x.XGetImage(self._d, self.root, 0, 0, attributes.width, attributes.height,
                               ALL_PLANES, Z_PIXMAP)
        if not pointer:
            raise RuntimeError("XGetImage failed")
        image = ctypes.cast(pointer, ctypes.POINTER(XImage)).contents
        if image.bits_per_pixel != 32:
            raise RuntimeError(f"{image.bits_per_pixel} bits per pixel is not handled")
        size = image.bytes_per_line * image.height
        raw = ctypes.string_at(image.data, size)
        picture = Image.frombuffer("RGBX", (image.width, image.height), raw, "raw", "BGRX",
                                   image.bytes_per_line, 1).convert("RGB")
        _x.XFree(image.data)
        _x.XFree(pointer)
        return picture
