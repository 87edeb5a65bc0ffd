#pragma once
// What a program does before it makes its application object so the
// browser engine can run: off-screen without a display, no GPU, the
// sandbox off only when running as root (Chromium refuses to start
// otherwise), a memory bound for each page's scripts, and the shared GL
// context Qt WebEngine asks for. Call once, before QGuiApplication.

#include <QStringList>

// headless: no display is used (the runner): the offscreen platform is
// chosen unless QT_QPA_PLATFORM is set.
void yPrepareRendering(bool headless);

// Whether a runner command line renders: --render, or a --rules rule set
// one of whose steps has Render= (1 or auto). Reads only the rule set.
bool yArgumentsRender(const QStringList &arguments);

// Whether any step of a rule set has Render= on or auto.
bool yRuleSetRenders(const QString &ruleSetFile);
