// The HTML area's page fetch against a local server: what it sends, and
// its second try after a redirect that failed.

#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include "Editor/yEditorFetch.h"
#include "core/net/TyaHttpError.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// Runs three fetches against one server: a plain page checks the headers, a redirect whose target
// fails once checks the retry, and a missing page checks that the error is passed on.
TEST(EditorFetch, NoHeadRequestAReferrerAndOneMoreTryForAFailedRedirect)
{
    TestAppDir app(QStringLiteral("[Default]\nUserAgent=probe-agent\n"));
    TestHttpServer server;
    // Atomic because the server calls its handlers on threads of its own.
    std::atomic<int> targetHits{0};
    server.http().Get("/page", [](const httplib::Request &, httplib::Response &res) {
        // No charset is declared, so the expected e-acute depends on these two bytes being
        // recognised as UTF-8.
        res.set_content("<p>caf\xc3\xa9</p>", "text/html");
    });
    server.http().Get("/start", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/target"); });
    server.http().Get("/target", [&](const httplib::Request &, httplib::Response &res) {
        // The first hit answers 500 and the next one succeeds, so the text "moved" can arrive only
        // if the target is asked twice.
        if (targetHits++ == 0)
            res.status = 500;
        else
            res.set_content("<p>moved</p>", "text/html");
    });
    server.http().Get("/missing", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
    ASSERT_TRUE(server.start());

    EXPECT_EQ(yEditorGetHtml(server.url(QStringLiteral("/page"))), QStringLiteral("<p>caf\u00e9</p>"));
    const auto first = server.requests();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].method, QStringLiteral("GET"));
    EXPECT_EQ(first[0].header(QStringLiteral("Referer")), server.baseUrl());
    EXPECT_EQ(first[0].header(QStringLiteral("User-Agent")), QStringLiteral("probe-agent"));

    server.clearRequests();
    EXPECT_EQ(yEditorGetHtml(server.url(QStringLiteral("/start"))), QStringLiteral("<p>moved</p>"));
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/target")), 2);
    EXPECT_EQ(server.count(QStringLiteral("HEAD"), QStringLiteral("/start")), 0);

    // A failure without a redirect is the caller's to show.
    EXPECT_THROW(yEditorGetHtml(server.url(QStringLiteral("/missing"))), TyaHttpError);
    // One hit shows that a 404 without a redirect gets no second try.
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/missing")), 1);
}

} // namespace
