#pragma once
// What a page parser needs to render its page in a browser engine: the
// program's renderer, the step's hand-over to the renderer's thread, the
// step's Render=auto choice, and whether the run renders every step. Copied
// into each parser thread; empty (no renderer) in programs that cannot
// render, where Render= steps read the static HTML.

#include <memory>

class TyaPageRenderer;
class TyaRenderAuto;
class TyaSyncHandOver;

struct TyaRenderContext {
    std::shared_ptr<TyaPageRenderer> Renderer;
    std::shared_ptr<TyaSyncHandOver> HandOver;
    std::shared_ptr<TyaRenderAuto> Auto;
    bool RenderAll = false;
};
