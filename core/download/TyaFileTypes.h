#pragma once
// A file-type category: a list of extensions (".jpg"; the mail category uses
// "[.email]"), a fixed name and a display name from the language texts.
// The ten categories the download engine knows are the small subclasses
// below; each only fills its table and names itself.

#include <QString>
#include <QStringList>

class TyaFileTypes
{
public:
    TyaFileTypes();
    virtual ~TyaFileTypes();

    virtual QString GetName() const { return QString(); }
    virtual QString GetDisplayName() const { return QString(); }
    QString GetDescription() const { return QString(); }

    // ext trimmed; "." is put in front unless it starts with "." or "[".
    bool CheckExists(const QString &fileExt) const;
    bool CheckExistsByUrl(const QString &url) const;

    // Non-empty entries joined with ";".
    QString Text() const;
    // Splits at ";" (quoted pieces keep theirs), trims, adds missing dots.
    void SetText(const QString &text);

    int Count() const { return int(FFileTypes.size()); }
    bool IsEmpty() const { return FFileTypes.isEmpty(); }
    const QStringList &FileTypes() const { return FFileTypes; }

protected:
    virtual void InitFileTypes() {}
    void AddTypes(std::initializer_list<const char *> exts);
    // Subclass constructors call this once their table is known.
    void Create();

    QStringList FFileTypes;
};

#define TYA_FILE_TYPES_CLASS(ClassName)                  \
    class ClassName : public TyaFileTypes                \
    {                                                    \
    public:                                              \
        ClassName() { Create(); }                        \
        QString GetName() const override;                \
        QString GetDisplayName() const override;         \
                                                         \
    protected:                                           \
        void InitFileTypes() override;                   \
    };

TYA_FILE_TYPES_CLASS(TyaMailTypes)
TYA_FILE_TYPES_CLASS(TyaUrlTypes)
TYA_FILE_TYPES_CLASS(TyaImageFileTypes)
TYA_FILE_TYPES_CLASS(TyaAudioFileTypes)
TYA_FILE_TYPES_CLASS(TyaVideoFileTypes)
TYA_FILE_TYPES_CLASS(TyaHTMLFileTypes)
TYA_FILE_TYPES_CLASS(TyaArchiveFileTypes)
TYA_FILE_TYPES_CLASS(TyaDocsFileTypes)
TYA_FILE_TYPES_CLASS(TyaExecutablesFileTypes)
TYA_FILE_TYPES_CLASS(TyaGraphicFileTypes)

#undef TYA_FILE_TYPES_CLASS
