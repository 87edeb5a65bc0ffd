// Tokenise-only speed on the generated corpus. Bytes are counted as the
// pages' UTF-8 size (the corpus is ASCII, so one byte per character).
#include "bench/PageCorpus.h"
#include "core/html/THtmlReader.h"

#include <benchmark/benchmark.h>

namespace {

using bench::corpus;
using bench::corpusBytes;

// The reader alone, no event hooked.
void BM_TokeniseBare(benchmark::State &state)
{
    const qint64 bytes = corpusBytes();
    THtmlReader reader;
    for (auto _ : state) {
        for (const QString &page : corpus()) {
            reader.setHtmlStr(page);
            while (reader.read()) {
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_TokeniseBare)->Unit(benchmark::kMillisecond);

// The six events a page parser hooks, each doing the little it does before
// rule evaluation: keep the names, look at the text.
struct TokenSink {
    QStringView elementName;
    QStringView attributeName;
    qsizetype textUnits = 0;
    qsizetype nodes = 0;
};

void BM_TokeniseWithParserEvents(benchmark::State &state)
{
    const qint64 bytes = corpusBytes();
    THtmlReader reader;
    TokenSink sink;
    reader.OnElementStart.set([](void *c, THtmlReader &r) {
        static_cast<TokenSink *>(c)->elementName = r.nodeNameView();
    }, &sink);
    reader.OnEndElement.set([](void *c, THtmlReader &r) {
        static_cast<TokenSink *>(c)->elementName = r.nodeNameView();
    }, &sink);
    reader.OnAttributeStart.set([](void *c, THtmlReader &r) {
        static_cast<TokenSink *>(c)->attributeName = r.nodeNameView();
    }, &sink);
    reader.OnAttributeEnd.set([](void *c, THtmlReader &) {
        static_cast<TokenSink *>(c)->attributeName = QStringView();
    }, &sink);
    reader.OnElementEnd.set([](void *c, THtmlReader &) {
        static_cast<TokenSink *>(c)->attributeName = QStringView();
    }, &sink);
    reader.OnTextNode.set([](void *c, THtmlReader &r) {
        auto *s = static_cast<TokenSink *>(c);
        s->textUnits += r.nodeValueView().trimmed().size();
        ++s->nodes;
    }, &sink);
    for (auto _ : state) {
        for (const QString &page : corpus()) {
            reader.setHtmlStr(page);
            while (reader.read()) {
            }
        }
        benchmark::DoNotOptimize(sink.textUnits);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["text_nodes_per_pass"] = double(sink.nodes) / double(state.iterations());
}
BENCHMARK(BM_TokeniseWithParserEvents)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
