#include "Editor/TyaWhyView.h"

#include "Editor/yEditorLang.h"

#include <QLabel>
#include <QVBoxLayout>

TyaWhyView::TyaWhyView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WhyView"));
    FMessage = new QLabel(this);
    FMessage->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FMessage);
    layout->addStretch();
}

void TyaWhyView::Explain(const QString &, const QString &, const QString &, const QString &, qsizetype)
{
    FMessage->setText(yLang("rsWhyUnavailable", "The explanation of a rule is not available in this version."));
}
