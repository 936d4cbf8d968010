#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>

#include "core/errors.hpp"
#include "core/kit.hpp"
#include "core/run.hpp"

using vorta::RecordingKit;

TEST(RecordingKit, KeepsTextsBoxesAndCloseRequests) {
    RecordingKit k;
    k.text(100, 2000, "Flow time");
    k.text(900, 3000, "other row");
    k.text(2500, 2000, "1.25");
    k.message_box("First", "one", vorta::ICON_WARNING);
    k.message_box("Second", "two", vorta::ICON_INFO);
    EXPECT_EQ(k.line_at(2000), "Flow time 1.25");
    EXPECT_EQ(k.line_at(4000), "");
    EXPECT_TRUE(k.has_text("other"));
    EXPECT_FALSE(k.has_text("two"));  // box texts are not window texts
    ASSERT_NE(k.last_box(), nullptr);
    EXPECT_EQ(k.last_box()->title, "Second");
    EXPECT_EQ(k.last_box()->icon, vorta::ICON_INFO);

    k.close_after_polls = 2;  // the third poll reports the close request
    EXPECT_FALSE(k.close_requested());
    EXPECT_FALSE(k.close_requested());
    EXPECT_TRUE(k.close_requested());
    RecordingKit never;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(never.close_requested());
    EXPECT_EQ(never.last_box(), nullptr);
}

// Ctrl-C reaches the console kit as a close request, so that the set-up and the
// time loop stop at their next poll; a second one takes the default action
// again. A SIGINT that the caller ignores stays ignored.
TEST(ConsoleKit, InterruptIsACloseRequest) {
    struct sigaction now {};
    signal(SIGINT, SIG_IGN);
    vorta::ConsoleKit::catch_interrupt();
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);

    signal(SIGINT, SIG_DFL);
    vorta::ConsoleKit kit;
    vorta::ConsoleKit::catch_interrupt();
    EXPECT_FALSE(kit.close_requested());
    raise(SIGINT);
    EXPECT_TRUE(kit.close_requested());
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);

    vorta::Run r;
    r.kit = &kit;
    EXPECT_THROW(vorta::poll_close(r), vorta::Closed);
}
