#pragma once
// The lower area of the editor: an address box with a load button (and,
// when the program gives it a browser engine, "Load rendered": the page as
// a Render= step sees it, after its scripts ran), the
// page's HTML ("Text"), the report of the last test run ("Output", INI
// colouring, read-only) and any further views the window adds. A double
// click on an output line that names a position ("Pos=123") shows that
// place of the page.

#include <QWidget>

class QAction;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TyaCodeEditor;
class TyaPageLoader;
class TyaPageRenderer;

class TyaHtmlArea : public QWidget
{
    Q_OBJECT
public:
    explicit TyaHtmlArea(QWidget *parent = nullptr);

    TyaCodeEditor *HtmlEditor() const { return FHtml; }
    TyaCodeEditor *OutputEditor() const { return FOutput; }
    QLineEdit *AddressBox() const { return FAddress; }
    QTabWidget *Tabs() const { return FTabs; }
    QAction *ReloadAction() const { return FReloadAction; }

    QString Address() const;
    void SetAddress(const QString &address);
    bool Loading() const;
    // The browser engine behind "Load rendered" (not owned; it must outlive
    // this area). Without one the button stays hidden.
    void SetRenderer(TyaPageRenderer *renderer);
    QToolButton *RenderButton() const { return FRenderButton; }

    void ClearOutput();
    void AppendOutput(const QStringList &lines);
    // The report is complete: it is shown from its first line.
    void OutputDone();
    // Switches to the page and puts the caret at offset n of its text.
    void GotoOffset(qsizetype offset);
    void ShowText();
    void ShowOutput();
    // Adds a tab after "Output".
    void AddView(QWidget *view, const QString &title);

public Q_SLOTS:
    // Loads the address into the page text (nothing for a blank address).
    void LoadPage();
    // Loads the address in the browser engine and shows the document as
    // its scripts left it.
    void LoadRendered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void PageLoaded(const QString &url);
    void LoadFailed(const QString &url, const QString &message);

private:
    void OnLoaded(const QString &url, const QString &html);
    void OnFailed(const QString &url, const QString &message);
    void OnOutputDoubleClick(int line);

    QLineEdit *FAddress;
    QToolButton *FLoadButton;
    QToolButton *FRenderButton;
    TyaPageRenderer *FRenderer = nullptr;
    bool FRendering = false;
    quint64 FRenderTicket = 0;   // answers of an older rendered load are dropped
    QTabWidget *FTabs;
    TyaCodeEditor *FHtml;
    TyaCodeEditor *FOutput;
    QAction *FReloadAction;
    TyaPageLoader *FLoader;
};
