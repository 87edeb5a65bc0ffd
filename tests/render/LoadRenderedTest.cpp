// The rule editor's "Load rendered": the page text is the document after
// its scripts ran (what a Render= step sees), where "Load Page" shows the
// HTML the server sent; without a browser engine the button is not shown.

#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaHtmlArea.h"
#include "render/TyaWebRenderer.h"

#include "RenderTestSupport.h"
#include "RunTestSupport.h"
#include "TestHttpServer.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace runtest;

TEST(LoadRendered, ShowsThePageAfterItsScriptsRan)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    server.http().set_mount_point("/", TRAWLEX_TEST_DATA "/render/site");
    ASSERT_TRUE(server.start());

    TyaHtmlArea plain;
    EXPECT_TRUE(plain.RenderButton()->isHidden());

    TyaWebRenderer renderer;
    TyaHtmlArea area;
    area.SetRenderer(&renderer);
    area.show();
    EXPECT_FALSE(area.RenderButton()->isHidden());
    area.SetAddress(server.url("/json.html"));

    area.LoadPage();
    ASSERT_TRUE(waitFor([&] { return !area.Loading(); }, 30000));
    EXPECT_TRUE(area.HtmlEditor()->text().contains("<ul class=\"items\"></ul>"));

    QString loaded;
    QObject::connect(&area, &TyaHtmlArea::PageLoaded, [&](const QString &url) { loaded = url; });
    QTest::mouseClick(area.RenderButton(), Qt::LeftButton);
    EXPECT_TRUE(area.Loading());
    ASSERT_TRUE(waitFor([&] { return !area.Loading(); }, 30000));
    EXPECT_EQ(loaded, server.url("/json.html"));
    EXPECT_TRUE(area.HtmlEditor()->text().contains("<li><a href=\"item/j2\">j2</a></li>"))
        << area.HtmlEditor()->text().toStdString();
}
