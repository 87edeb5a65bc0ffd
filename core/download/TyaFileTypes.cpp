/*
 * Keeps each category's extensions in one normalized form and answers whether an extension or a
 * URL belongs to it. Built-in tables enter through Create, InitFileTypes and AddTypes, user text
 * through SetText; CheckExists brings its argument into the same form before comparing. The macro
 * at the end generates the methods of the concrete categories from their tables.
 */
#include "core/download/TyaFileTypes.h"

#include "core/text/yUrl.h"
#include "core/download/yHttpText.h"

namespace {

// An empty entry would come out as a lone ".", so both callers drop empty text before they get
// here.
QString withDot(const QString &entry)
{
    if (entry.startsWith(u'.') || entry.startsWith(u'['))
        return entry;
    return u'.' + entry;
}

// Pieces between ";" outside quotes; a quoted run keeps its separators.
QStringList splitTypeText(const QString &text)
{
    // For example, jpg;"a;b";png gives three pieces, the middle one still in its quotes. A final
    // ";" leaves an empty last piece, which SetText skips.
    QStringList pieces;
    QString current;
    QChar quote;
    for (QChar c : text) {
        // Only the quote character that opened the run closes it, so the other kind may stand
        // inside. A run that is not closed takes the rest of the text as one piece.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u';') {
            pieces << current;
            current.clear();
        } else {
            if (c == u'"' || c == u'\'')
                quote = c;
            current += c;
        }
    }
    pieces << current;
    return pieces;
}

} // namespace

TyaFileTypes::TyaFileTypes() = default;
TyaFileTypes::~TyaFileTypes() = default;

void TyaFileTypes::Create()
{
    // Clearing first keeps a second call from doubling the table. The virtual call reaches the
    // subclass's table only from the subclass constructor onwards; in the base constructor it
    // would run the empty default.
    FFileTypes.clear();
    InitFileTypes();
}

void TyaFileTypes::AddTypes(std::initializer_list<const char *> exts)
{
    // Entries are stored as written, without withDot, so a table entry lacking its dot could not
    // be found by CheckExists.
    for (const char *e : exts)
        FFileTypes << QString::fromLatin1(e);
}

bool TyaFileTypes::CheckExists(const QString &fileExt) const
{
    const QString ext = fileExt.trimmed();
    if (ext.isEmpty())
        return false;
    // Compares whole entries: " JPG " becomes ".JPG" and matches ".jpg", but not ".jpeg".
    return FFileTypes.contains(withDot(ext), Qt::CaseInsensitive);
}

bool TyaFileTypes::CheckExistsByUrl(const QString &url) const
{
    const QString ext = yGetUrlFileExtEx(url);
    return !ext.isEmpty() && CheckExists(ext);
}

QString TyaFileTypes::Text() const
{
    QStringList parts;
    for (const QString &e : FFileTypes)
        if (!e.isEmpty())
            parts << e;
    return parts.join(u';');
}

void TyaFileTypes::SetText(const QString &text)
{
    // The new text replaces the old list; repeated entries are kept.
    FFileTypes.clear();
    for (const QString &piece : splitTypeText(text)) {
        const QString entry = piece.trimmed();
        if (!entry.isEmpty())
            FFileTypes << withDot(entry);
    }
}

// The arguments after def are the extensions, passed on as one initializer list. The name, key and
// def must be string literals, as QStringLiteral needs them. The display name is looked up on each
// call, not stored.
#define TYA_FILE_TYPES_IMPL(ClassName, name, key, def, ...)                                     \
    QString ClassName::GetName() const { return QStringLiteral(name); }                         \
    QString ClassName::GetDisplayName() const                                                   \
    {                                                                                           \
        return yHttpText(QStringLiteral(key), QStringLiteral(def));                 \
    }                                                                                           \
    void ClassName::InitFileTypes() { AddTypes({__VA_ARGS__}); }

// The brackets keep withDot from changing the entry: a lookup must pass "[.email]", since "email"
// becomes ".email" and does not match.
TYA_FILE_TYPES_IMPL(TyaMailTypes, "Mail", "rsMailTypesName", "Email Addresses", "[.email]")
TYA_FILE_TYPES_IMPL(TyaUrlTypes, "Url", "rsUrlTypesName", "URLs", ".html", ".htm", ".xml", ".php",
                    ".php3", ".asp", ".aspx", ".jsp", ".mspx", ".shtml", ".shtm", ".cfm", ".phtml")
TYA_FILE_TYPES_IMPL(TyaImageFileTypes, "Image", "rsImageFileTypesName", "Image Files", ".jpg",
                    ".jpeg", ".bmp", ".png", ".jpe")
TYA_FILE_TYPES_IMPL(TyaAudioFileTypes, "Audio", "rsAudioFileTypesName", "Audio Files", ".mp3",
                    ".wma", ".wav", ".mid", ".midi", ".mp2", ".au", ".snd", ".ogg", ".ram", ".aiff",
                    ".sgt", ".asf", ".rmi")
TYA_FILE_TYPES_IMPL(TyaVideoFileTypes, "Video", "rsVideoFileTypesName", "Video Files", ".rmvb",
                    ".avi", ".mpeg", ".mpg", ".mov", ".mpe", ".swf")
TYA_FILE_TYPES_IMPL(TyaHTMLFileTypes, "HTML", "rsHTMLFileTypesName", "HTML Files", ".html", ".htm",
                    ".xml", ".php", ".php3", ".asp", ".aspx", ".jsp", ".mspx", ".js", ".css", ".xsl",
                    ".shtml", ".shtm", ".cfm", ".htx", ".nsf", ".phtml", ".frm", ".wml")
TYA_FILE_TYPES_IMPL(TyaArchiveFileTypes, "Archive", "rsArchiveFileTypesName", "Archive Files",
                    ".zip", ".rar", ".arj", ".lha", ".gz", ".z", ".iso", ".cab")
TYA_FILE_TYPES_IMPL(TyaDocsFileTypes, "Docs", "rsDocsFileTypesName", "Doc Files", ".doc", ".xls",
                    ".pdf", ".docx", ".xlsx", ".ppt", ".pptx", ".txt", ".mdb")
TYA_FILE_TYPES_IMPL(TyaExecutablesFileTypes, "Executables", "rsExecutablesFileTypesName",
                    "Executable Files", ".exe", ".com")
TYA_FILE_TYPES_IMPL(TyaGraphicFileTypes, "Graphic", "rsGraphicFileTypesName", "Graphic Files",
                    ".ico", ".psd", ".psp", ".tif", ".tiff", ".wmf", ".cur", ".ani", ".gif")
