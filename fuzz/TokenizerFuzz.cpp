// Feeds arbitrary input to the tokenizer. The first byte chooses how the
// rest becomes text (UTF-8, or raw UTF-16 units to reach surrogates and
// units above 255) and where it is cut into two pages, so a page that ends
// inside a tag carries its state into the next. Every event reads all the
// views it is given; the address checker catches a view that leaves the
// input, and a read loop that does not end within its bound traps.
#include "core/html/THtmlReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Checker {
    std::uint32_t sum = 0;

    void touch(QStringView v)
    {
        for (QChar c : v)
            sum += c.unicode();
    }

    static void onEvent(void *context, THtmlReader &reader)
    {
        auto *self = static_cast<Checker *>(context);
        self->touch(reader.prefixView());
        self->touch(reader.localNameView());
        self->touch(reader.nodeNameView());
        self->touch(reader.nodeValueView());
        if (reader.nodeName() != reader.nodeNameView() || reader.nodeValue() != reader.nodeValueView())
            abort();
        // Names are lower-cased.
        for (QChar c : reader.nodeNameView())
            if (reader.nodeType() != THtmlReader::NodeEntityReference && c >= u'A' && c <= u'Z')
                abort();
    }
};

void readPage(THtmlReader &reader, const QString &page)
{
    reader.setHtmlStr(page);
    const qsizetype limit = 3 * page.size() + 3;
    qsizetype reads = 0;
    while (reader.read()) {
        if (++reads > limit)
            __builtin_trap();
        if (reader.position() < 1 || reader.position() > page.size() + 1)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;

    QString text;
    if (mode & 1)
        text = QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    Checker checker;
    THtmlReader reader;
    for (THtmlReaderEvent *event : {&reader.OnAttributeEnd, &reader.OnAttributeStart, &reader.OnCDataSection,
                                    &reader.OnComment, &reader.OnElementEnd, &reader.OnElementStart,
                                    &reader.OnEndElement, &reader.OnEntityReference, &reader.OnTextNode})
        event->set(&Checker::onEvent, &checker);

    const qsizetype cut = text.isEmpty() ? 0 : qsizetype(mode >> 1) % (text.size() + 1);
    readPage(reader, text.left(cut));
    readPage(reader, text.mid(cut));
    return 0;
}
