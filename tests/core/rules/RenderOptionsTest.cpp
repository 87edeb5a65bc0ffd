// A step's rendering options as the rule set gives them: the three forms
// of Render, the defaults, and values bounded so a typo cannot hold a page
// for ever or ask for no time at all.

#include "core/rules/TyaRenderOptions.h"

#include "TempDir.h"

#include <gtest/gtest.h>

// Writes the keys of each case into the [Step] section of a fresh Rules.ini, reads them with
// TyaRenderOptions::Read and compares the result with the table.
TEST(TyaRenderOptions, ReadsTheStepsKeys)
{
    struct Case {
        const char *name;
        const char *keys;
        // Turns on a step that has no Render key, but leaves one set to auto as it is.
        bool renderAll;
        TyaRenderMode mode;
        // RenderTimeout is given in seconds and kept in milliseconds: 7 becomes 7000, and 0 is
        // raised to 1000. RenderQuiet is in milliseconds already, with -5 raised to 0.
        // RenderScroll stops at 1000 and RenderPages starts at 1.
        int timeoutMs, quietMs, scroll, pages;
    } cases[] = {
        {"none", "", false, TyaRenderMode::Off, 30000, 500, 0, 2},
        {"on, defaults", "Render=1\n", false, TyaRenderMode::On, 30000, 500, 0, 2},
        {"hexadecimal", "Render=0x1\n", false, TyaRenderMode::On, 30000, 500, 0, 2},
        {"auto, any case", "Render= AUTO \n", false, TyaRenderMode::Auto, 30000, 500, 0, 2},
        {"off", "Render=0\nRenderTimeout=5\n", false, TyaRenderMode::Off, 30000, 500, 0, 2},
        {"not a switch", "Render=yes\n", false, TyaRenderMode::Off, 30000, 500, 0, 2},
        {"every step", "RenderScroll=3\n", true, TyaRenderMode::On, 30000, 500, 3, 2},
        {"auto stays auto", "Render=auto\n", true, TyaRenderMode::Auto, 30000, 500, 0, 2},
        {"given", "Render=1\nRenderTimeout=7\nRenderQuiet=250\nRenderScroll=4\nRenderPages=5\n", false,
         TyaRenderMode::On, 7000, 250, 4, 5},
        {"bounded", "Render=1\nRenderTimeout=0\nRenderQuiet=-5\nRenderScroll=99999\nRenderPages=0\n", false,
         TyaRenderMode::On, 1000, 0, 1000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString rules = dir.writeText("Rules.ini", QStringLiteral("[Rules]\nStep=x.ini\n[Step]\n") + c.keys);
        const TyaRenderOptions o = TyaRenderOptions::Read(rules, QStringLiteral("Step"), c.renderAll);
        EXPECT_EQ(o.Mode, c.mode);
        // The other values are not compared when rendering is off: the "off" case gives a timeout
        // of 5 but lists 30000.
        if (o.Mode == TyaRenderMode::Off)
            continue;
        EXPECT_EQ(o.TimeoutMs, c.timeoutMs);
        EXPECT_EQ(o.QuietMs, c.quietMs);
        EXPECT_EQ(o.Scroll, c.scroll);
        EXPECT_EQ(o.Pages, c.pages);
    }
}
