/*
 * Builds synthetic HTML pages in memory and keeps one shared set for the benchmarks. PageWriter
 * appends block after block to m_out until the page reaches its target size, and the choices
 * within a page are drawn from the one generator state in m_state. That state carries on from page
 * to page, so adding or removing a single draw changes everything written after it. generatePages
 * picks the target sizes from a second, independent sequence, and corpus() stores the result on
 * first use.
 */
#pragma once
// A deterministic corpus of realistic pages for the benchmarks: 50-300 KB
// each, with a head full of scripts and styles, navigation lists, nested
// layout tables, many links and images, forms, comments, entities and some
// upper-case markup of older sites. The same seed gives the same pages.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace bench {

class PageWriter
{
public:
    // A zero state would stay zero through every shift and xor in next(), so seed 0 is replaced by
    // 1.
    explicit PageWriter(std::uint32_t seed) : m_state(seed ? seed : 1) {}

    QString page(int targetBytes)
    {
        m_out.clear();
        // The spare 4096 characters take the usual overshoot of the last block and the footer; a
        // longer page just makes the string grow.
        m_out.reserve(targetBytes + 4096);
        m_out += QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>\n"
                                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n");
        m_out += QStringLiteral("<title>") + words(6) + QStringLiteral(" - Example Catalogue</title>\n");
        for (int i = 0; i < 4; ++i)
            m_out += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"/css/") + word()
                     + QStringLiteral(".css?v=") + QString::number(next() % 1000) + QStringLiteral("\" />\n");
        script();
        m_out += QStringLiteral("<style type=\"text/css\">\nbody{margin:0;font:12px/1.5 Arial}"
                                ".nav li{float:left}td.price>b{color:#c00}\n</style>\n</head>\n"
                                "<body class=\"home\" onload=\"init()\">\n");
        nav();
        // The size is tested only between blocks, and a block is always finished, so markup stays
        // complete and the page ends somewhat above targetBytes.
        while (m_out.size() < targetBytes) {
            // Of six equally likely values three choose a table, and one each a list, a form and a
            // script.
            switch (next() % 6) {
            case 0: case 1: case 2: table(0); break;
            case 3: list(); break;
            case 4: form(); break;
            default: script(); break;
            }
        }
        m_out += QStringLiteral("<div id=\"footer\">&copy; 2009 Example &amp; Co. | <a href=\"/about.html\">About</a>"
                                "</div>\n</body></html>\n");
        return m_out;
    }

private:
    // A 32-bit xorshift step: state 1 becomes 8193 after the first line, stays so after the second
    // (8193 >> 17 is 0) and ends as 270369. Each line is reversible, so a state that is not zero
    // never becomes zero.
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    QString word()
    {
        static const char *const kWords[] = {
            "camera", "lens", "digital", "price", "review", "new", "sale", "zoom", "black", "silver",
            "kit", "battery", "charger", "memory", "card", "tripod", "flash", "bag", "strap", "filter",
            "compact", "pro", "series", "model", "offer", "shipping", "stock", "brand", "colour", "size"};
        // The divisor follows the array, 30 words now. Adding a word is allowed but changes the
        // whole corpus.
        return QString::fromLatin1(kWords[next() % (sizeof(kWords) / sizeof(kWords[0]))]);
    }

    QString words(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i) {
            if (i)
                s += QLatin1Char(' ');
            s += word();
        }
        return s;
    }

    // Picks one of four link forms with equal chance: root-relative with a query, absolute,
    // parent-relative to an image, and root-relative to a list page. The query's ampersand is
    // written as an entity, as it must be inside an attribute.
    QString href()
    {
        switch (next() % 4) {
        case 0: return QStringLiteral("/product.php?id=") + QString::number(next() % 100000)
                       + QStringLiteral("&amp;cat=") + QString::number(next() % 50);
        case 1: return QStringLiteral("http://www.example.com/") + word() + QLatin1Char('/') + word()
                       + QStringLiteral(".html");
        case 2: return QStringLiteral("../images/") + word() + QLatin1Char('_') + QString::number(next() % 999)
                       + QStringLiteral(".jpg");
        default: return QStringLiteral("/list/") + word() + QStringLiteral("-") + QString::number(next() % 300)
                        + QStringLiteral(".htm");
        }
    }

    void link()
    {
        // One link in eight has an upper-case tag and HREF. The flag is kept so that the closing
        // tag matches, while title and class stay lower-case.
        const bool upper = next() % 8 == 0;
        m_out += upper ? QStringLiteral("<A HREF=\"") : QStringLiteral("<a href=\"");
        m_out += href();
        m_out += QStringLiteral("\" title=\"") + words(3) + QStringLiteral("\" class=\"lnk\">");
        m_out += words(1 + next() % 4);
        m_out += upper ? QStringLiteral("</A>") : QStringLiteral("</a>");
    }

    void nav()
    {
        m_out += QStringLiteral("<div id=\"nav\"><ul class=\"nav\">\n");
        for (int i = 0; i < 30; ++i) {
            m_out += QStringLiteral("<li>");
            link();
            m_out += QStringLiteral("</li>\n");
        }
        m_out += QStringLiteral("</ul></div>\n<!-- main content -->\n");
    }

    void cell(int depth)
    {
        // The nesting depth becomes the class, c0 to c3, so cells of different levels can be told
        // apart by attribute.
        m_out += QStringLiteral("<td class=\"c") + QString::number(depth) + QStringLiteral("\" valign=top width=\"")
                 + QString::number(10 + next() % 80) + QStringLiteral("%\">");
        // The depth limit is what ends the recursion between cell() and table(). A table averages
        // 4.5 rows of 2.5 cells, and a fifth of those 11.25 cells would nest, about 2.25 new
        // tables per table, so without the limit the nesting would tend to grow forever. Depths
        // run from 0 to 3, four levels at most; at depth 3 no number is drawn for this test.
        if (depth < 3 && next() % 5 == 0) {
            table(depth + 1);
        } else {
            switch (next() % 4) {
            case 0:
                m_out += QStringLiteral("<img src=\"") + href() + QStringLiteral("\" alt=\"") + words(2)
                         + QStringLiteral("\" border=0 width=120 height=90><br/>");
                link();
                break;
            case 1:
                m_out += QStringLiteral("<span class=\"price\"><b>$") + QString::number(next() % 2000)
                         + QStringLiteral(".99</b></span>&nbsp;") + words(3);
                break;
            case 2:
                link();
                m_out += QStringLiteral(" &raquo; ");
                link();
                break;
            default:
                m_out += words(8 + next() % 20);
                break;
            }
        }
        m_out += QStringLiteral("</td>");
    }

    void table(int depth)
    {
        // Only outermost tables can be upper-case, one in four of them. For nested tables the &&
        // stops before next(), so they use up no number here.
        m_out += depth == 0 && next() % 4 == 0
                     ? QStringLiteral("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLPADDING=\"2\" CELLSPACING=\"0\">\n")
                     : QStringLiteral("<table class=\"grid\" cellpadding=\"0\" cellspacing=\"0\">\n");
        // Gives 2 to 7 rows, and below 1 to 4 cells for each row separately, so rows of one table
        // may differ in length.
        const int rows = 2 + next() % 6;
        for (int r = 0; r < rows; ++r) {
            m_out += r % 2 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>");
            const int cells = 1 + next() % 4;
            for (int c = 0; c < cells; ++c)
                cell(depth);
            m_out += QStringLiteral("</tr>\n");
        }
        m_out += QStringLiteral("</table>\n");
    }

    void list()
    {
        m_out += QStringLiteral("<h2>") + words(3) + QStringLiteral("</h2><ul class=\"items\">\n");
        // Gives 5 to 24 entries, each with a link followed by 5 to 14 words.
        const int n = 5 + next() % 20;
        for (int i = 0; i < n; ++i) {
            m_out += QStringLiteral("<li><p>");
            link();
            m_out += QStringLiteral("<br>") + words(5 + next() % 10) + QStringLiteral("</p></li>\n");
        }
        m_out += QStringLiteral("</ul>\n");
    }

    void form()
    {
        m_out += QStringLiteral("<form method=\"post\" action=\"/search.php\"><input type=\"text\" name=\"q\" "
                                "value=\"\" size=30><select name=\"cat\">");
        for (int i = 0; i < 8; ++i)
            m_out += QStringLiteral("<option value=\"") + QString::number(i) + QStringLiteral("\">") + word()
                     + QStringLiteral("</option>");
        m_out += QStringLiteral("</select><input type=\"submit\" value=\"Go\" checked></form>\n");
    }

    void script()
    {
        // The script text contains bare less-than signs, a quoted div and its closing tag. A
        // parser must treat all of this as script content up to the closing script tag, not as
        // elements of the page.
        m_out += QStringLiteral("<script type=\"text/javascript\">\n//<![CDATA[\nvar items = [];\n"
                                "function init() {\n  for (var i = 0; i < items.length; i++) {\n"
                                "    if (items[i].price > 0 && items[i].id < 1000) show(items[i]);\n  }\n"
                                "  document.write('<div class=\"ad\">' + \"");
        m_out += words(4);
        m_out += QStringLiteral("\" + '</div>');\n}\n//]]>\n</script>\n");
    }

    std::uint32_t m_state;
    QString m_out;
};

// count pages of 50-300 KB.
inline QStringList generatePages(int count, std::uint32_t seed = 20240601)
{
    // One writer makes all pages, so each page depends on those before it. A larger count leaves
    // the earlier pages as they were and adds new ones behind them.
    PageWriter writer(seed);
    QStringList pages;
    // Sizes have their own sequence, so a change in what PageWriter draws does not alter the
    // target sizes. The unsigned arithmetic wraps on purpose.
    std::uint32_t sizes = seed * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        sizes = sizes * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat after short periods, so the lowest 8 are shifted
        // out. Targets run from 51200 to 307199 characters.
        pages.append(writer.page(50 * 1024 + int((sizes >> 8) % (250 * 1024))));
    }
    return pages;
}

// The 24 pages every benchmark runs over, made once.
inline const QStringList &corpus()
{
    // The first call pays for generating all pages; make it before a timed loop starts.
    static const QStringList pages = generatePages(24);
    return pages;
}

// Their UTF-8 size (the corpus is ASCII: one byte per character).
inline qint64 corpusBytes()
{
    // Converts every page again on each call, so this too belongs outside a timed loop.
    qint64 n = 0;
    for (const QString &page : corpus())
        n += page.toUtf8().size();
    return n;
}

} // namespace bench
