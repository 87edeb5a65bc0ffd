// Saves what an X display shows as a PNG: the whole screen, or with
// --window TEXT the first shown top-level window whose name contains TEXT.
// Used by scripts/screenshots under Xvfb; it needs no window manager.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

namespace {

// The top-level window whose name contains text, or 0.
xcb_window_t findWindow(xcb_connection_t *connection, xcb_window_t root, const QString &text)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return 0;
    xcb_window_t found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
        xcb_get_property_reply_t *name = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        if (name) {
            // A title beyond Latin-1 ("Demo — Trawlex") comes as UTF-8.
            const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(name)),
                                   xcb_get_property_value_length(name));
            const QString title = name->type == XCB_ATOM_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
            // Toolkits leave hidden helper windows with the same name: only
            // a window that is shown counts.
            if (title.contains(text)) {
                xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, children[i]), nullptr);
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    found = children[i];
                std::free(attributes);
            }
            std::free(name);
        }
    }
    std::free(tree);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: trawlex-xgrab OUT.png [--window TEXT]\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    WId window = 0;
    const qsizetype at = args.indexOf(QStringLiteral("--window"));
    if (at > 0 && at + 1 < args.size()) {
        int screenNumber = 0;
        xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
        const xcb_setup_t *setup = xcb_get_setup(connection);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        window = findWindow(connection, it.data->root, args.at(at + 1));
        xcb_disconnect(connection);
        if (!window) {
            std::fprintf(stderr, "trawlex-xgrab: no window named like \"%s\"\n", qPrintable(args.at(at + 1)));
            return 1;
        }
    }
    const QPixmap picture = screen->grabWindow(window);
    if (picture.isNull() || !picture.save(args.at(1), "PNG")) {
        std::fprintf(stderr, "trawlex-xgrab: cannot save %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
