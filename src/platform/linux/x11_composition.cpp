#include "platform/desktop_composition.h"

#if defined(CELLORA_WITH_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#endif

namespace cellora::platform {

#if defined(CELLORA_WITH_XCB)

bool x11_compositing_manager_running(void* xcb_connection, std::uint32_t window) {
    auto* connection = static_cast<xcb_connection_t*>(xcb_connection);
    if (!connection) return false;
    // Replies of xcb are malloc'ed and the caller frees them.
    const auto reply = []<class Reply>(Reply* raw) {
        return std::unique_ptr<Reply, void (*)(void*)>(raw, std::free);
    };

    // The screen that holds the window: the place of its root among the server's.
    int screen = 0;
    if (window != 0) {
        const auto tree =
            reply(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree) return false;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
             it.rem && it.data->root != tree->root; xcb_screen_next(&it))
            ++screen;
    }

    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const auto atom = reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr));
    if (!atom) return false;
    const auto owner = reply(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

#else

// Built without the xcb headers: the question cannot be asked.
bool x11_compositing_manager_running(void*, std::uint32_t) {
    return false;
}

#endif

} // namespace cellora::platform
