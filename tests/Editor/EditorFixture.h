#pragma once
// A program folder for the editor: "Rules" with packages written per test,
// and a trash of its own so deleting never touches the user's.

#include "TestAppDir.h"

#include <QString>
#include <QStringList>

class EditorFixture
{
public:
    EditorFixture();
    ~EditorFixture();
    EditorFixture(const EditorFixture &) = delete;
    EditorFixture &operator=(const EditorFixture &) = delete;

    QString path() const { return m_app.path(); }
    QString file(const QString &name) const { return m_app.dir().file(name); }
    // Writes a file (CR LF line breaks as the packages have them).
    QString write(const QString &name, const QString &text) const;
    QString read(const QString &name) const;
    bool exists(const QString &name) const;
    // Names of what was moved to the trash.
    QStringList trashed() const;

private:
    TestAppDir m_app;
    QByteArray m_oldDataHome;
};
