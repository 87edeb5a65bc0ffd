/*
 * Finds the accessible object at a screen position and copies its name, value and rectangle into
 * plain Qt types. yReadObjectAtCursor adds the check for a moved pointer and hands the point to
 * yReadObjectAtPoint, which picks a top-level window with windowAt, descends from it to the
 * innermost object and reads that one. The AT-SPI calls block the calling thread while another
 * program answers. References are released by TyaGObject or by hand, and one GError pointer is
 * reused between calls, so dropError has to follow each call that may set it.
 */
#include "yReadObjectAtCursor.h"

#include "shared/yLanguageText.h"

#include <QCursor>

#include <unistd.h>

// glib's headers name things Qt's keywords would take; the build turns
// those keywords off.
#include <atspi/atspi.h>

namespace {

// Every object handed out by the library is a reference of our own.
struct TyaGObject {
    // Takes over the caller's reference without adding one. Null is allowed, and then nothing is
    // released.
    explicit TyaGObject(gpointer p = nullptr) : Ptr(p) {}
    ~TyaGObject()
    {
        if (Ptr)
            g_object_unref(Ptr);
    }
    // A copy would release the same reference twice.
    TyaGObject(const TyaGObject &) = delete;
    TyaGObject &operator=(const TyaGObject &) = delete;
    // Drops the held reference and takes over the one in p, so p must come with a reference of its
    // own.
    void Reset(gpointer p)
    {
        if (Ptr)
            g_object_unref(Ptr);
        Ptr = p;
    }
    template <typename T>
    T *As() const { return static_cast<T *>(Ptr); }
    gpointer Ptr;
};

// Copies a string allocated by glib and frees it, so the caller must not use text afterwards. Null
// gives an empty result.
QString takeText(gchar *text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// Setting the pointer back to null matters as much as freeing: glib expects an empty error pointer
// at the start of the next call.
void dropError(GError *&error)
{
    if (error)
        g_error_free(error);
    error = nullptr;
}

bool initialised()
{
    // The bus is asked once per process; a session without one finds nothing.
    static const bool ok = [] {
        // 0 means started and 1 means already started, so only larger results are failures.
        if (atspi_init() > 1)
            return false;
        // A hung program must not freeze the window for long.
        atspi_set_timeout(800, 2000);
        return true;
    }();
    return ok;
}

QString objectName(AtspiAccessible *object)
{
    GError *error = nullptr;
    QString name = takeText(atspi_accessible_get_name(object, &error));
    dropError(error);
    return name;
}

// Text comes first, then the numeric value. An object with an empty text still gets its number,
// and one with neither gives an empty string.
QString objectValue(AtspiAccessible *object)
{
    GError *error = nullptr;
    if (AtspiText *text = atspi_accessible_get_text_iface(object)) {
        TyaGObject hold(text);
        const gint count = atspi_text_get_character_count(text, &error);
        dropError(error);
        // A count that failed or is zero becomes -1, which asks for the text up to its end.
        QString value = takeText(atspi_text_get_text(text, 0, count > 0 ? count : -1, &error));
        dropError(error);
        if (!value.isEmpty())
            return value;
    }
    if (AtspiValue *value = atspi_accessible_get_value_iface(object)) {
        TyaGObject hold(value);
        const gdouble current = atspi_value_get_current_value(value, &error);
        // Noted before dropError clears the error, because a failed call also returns a number:
        // this keeps a real 0 (given as "0") apart from no answer.
        const bool ok = !error;
        dropError(error);
        if (ok)
            return QString::number(current);
    }
    return QString();
}

bool hasState(AtspiAccessible *object, AtspiStateType state)
{
    // The state set is a new reference, released on return. An object that gives no set counts as
    // not having the state.
    TyaGObject set(atspi_accessible_get_state_set(object));
    return set.Ptr && atspi_state_set_contains(set.As<AtspiStateSet>(), state);
}

// The top-level window of another program under the point; the active one
// first when windows overlap.
AtspiAccessible *windowAt(const QPoint &point)
{
    GError *error = nullptr;
    TyaGObject desktop(atspi_get_desktop(0));
    if (!desktop.Ptr)
        return nullptr;
    // Holds one reference, which passes to the caller on return.
    AtspiAccessible *found = nullptr;
    // A failed count is not positive, so the loop is skipped and no window is found.
    const gint apps = atspi_accessible_get_child_count(desktop.As<AtspiAccessible>(), &error);
    dropError(error);
    const guint self = static_cast<guint>(::getpid());
    for (gint a = 0; a < apps; ++a) {
        TyaGObject app(atspi_accessible_get_child_at_index(desktop.As<AtspiAccessible>(), a, &error));
        dropError(error);
        if (!app.Ptr)
            continue;
        // Our own objects are answered on this very thread: never ask them.
        const guint pid = atspi_accessible_get_process_id(app.As<AtspiAccessible>(), &error);
        dropError(error);
        if (pid == self)
            continue;
        const gint windows = atspi_accessible_get_child_count(app.As<AtspiAccessible>(), &error);
        dropError(error);
        for (gint w = 0; w < windows; ++w) {
            // Kept as a raw pointer because the reference either moves into found or is released
            // at the end of the round.
            auto *window = atspi_accessible_get_child_at_index(app.As<AtspiAccessible>(), w, &error);
            dropError(error);
            if (!window)
                continue;
            AtspiComponent *component = atspi_accessible_get_component_iface(window);
            const bool inside = component && hasState(window, ATSPI_STATE_SHOWING) &&
                                atspi_component_contains(component, point.x(), point.y(), ATSPI_COORD_TYPE_SCREEN, &error);
            dropError(error);
            if (component)
                g_object_unref(component);
            // The first window that fits is kept, and a later one replaces it only when active.
            // With two inactive windows at the point the first stays; if the second is active, the
            // first is released and the second returned at once.
            if (inside && (!found || hasState(window, ATSPI_STATE_ACTIVE))) {
                if (found)
                    g_object_unref(found);
                found = window;
                if (hasState(window, ATSPI_STATE_ACTIVE))
                    return found;
            } else {
                g_object_unref(window);
            }
        }
    }
    return found;
}

}  // namespace

// "Inbox - Mail" gives "Inbox". "Well-known" stays whole, as no blank stands before its dash, and
// a title that begins with " -" gives an empty text.
QString yTitleBeforeDash(const QString &title)
{
    const qsizetype dash = title.indexOf(QLatin1String(" -"));
    return dash < 0 ? title : title.left(dash);
}

bool yReadObjectAtPoint(TyaObjectAtCursor &object, const QPoint &point, const QString &addressBarName)
{
    if (!initialised())
        return false;
    TyaGObject window(windowAt(point));
    if (!window.Ptr)
        return false;
    // Down to the innermost object at the point.
    GError *error = nullptr;
    // The window is needed again below for its title, so hit gets a reference of its own and both
    // holders can release theirs.
    TyaGObject hit(g_object_ref(window.Ptr));
    // The limit ends the descent even if a program keeps handing out new children.
    for (int depth = 0; depth < 64; ++depth) {
        AtspiComponent *component = atspi_accessible_get_component_iface(hit.As<AtspiAccessible>());
        if (!component)
            break;
        AtspiAccessible *child =
            atspi_component_get_accessible_at_point(component, point.x(), point.y(), ATSPI_COORD_TYPE_SCREEN, &error);
        dropError(error);
        g_object_unref(component);
        // No child, or the object itself, means the innermost one is reached. Even the same object
        // comes with a new reference that has to be released.
        if (!child || child == hit.Ptr) {
            if (child)
                g_object_unref(child);
            break;
        }
        hit.Reset(child);
    }

    auto *target = hit.As<AtspiAccessible>();
    QString name = objectName(target);
    QString value = objectValue(target);
    // Saved before the name may be cleared, since it stands in for a missing value.
    const QString ownText = name;
    const QString barName =
        addressBarName.isEmpty() ? yGetLanguageText(QStringLiteral("rsAddressName"), QStringLiteral("Address")) : addressBarName;
    if (name.compare(barName, Qt::CaseInsensitive) == 0)
        name.clear();
    if (value.isEmpty())
        value = ownText;
    name = name.trimmed();
    // Reached for an unnamed object as well as for the address bar, whose name was cleared above.
    if (name.isEmpty())
        name = yTitleBeforeDash(objectName(window.As<AtspiAccessible>()));

    // Stays empty when the object has no component or gives no extents; the read still succeeds.
    QRect location;
    if (AtspiComponent *component = atspi_accessible_get_component_iface(target)) {
        if (AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
            location = QRect(rect->x, rect->y, rect->width, rect->height);
            g_free(rect);
        }
        dropError(error);
        g_object_unref(component);
    }
    object.Name = name;
    object.Value = value;
    object.Location = location;
    return true;
}

bool yReadObjectAtCursor(TyaObjectAtCursor &object, QPoint &lastPoint, const QString &addressBarName)
{
    const QPoint point = QCursor::pos();
    if (point == lastPoint)
        return false;
    // Stored before the read, so a position where nothing was found is not tried again until the
    // pointer moves.
    lastPoint = point;
    return yReadObjectAtPoint(object, point, addressBarName);
}
