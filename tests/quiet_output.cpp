// What the tests write to standard output and standard error (the program's
// own text, through the console mirror or otherwise) goes to a file while
// they run and is shown only for a test that fails, so that a passing run
// prints GoogleTest's lines alone. GoogleTest's printer is wrapped so that
// its lines always reach the real streams. Every test program has it
// (tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

using ::testing::TestEventListener;
using ::testing::TestInfo;
using ::testing::TestPartResult;
using ::testing::TestSuite;
using ::testing::UnitTest;

class QuietOutput : public TestEventListener {
public:
    explicit QuietOutput(TestEventListener* printer) : printer_(printer) {}
    ~QuietOutput() override
    {
        Resume(false);
        if (capture_) std::fclose(capture_);
    }

    void OnTestProgramStart(const UnitTest& u) override
    {
        Print([&] { printer_->OnTestProgramStart(u); });
    }
    void OnTestIterationStart(const UnitTest& u, int i) override
    {
        Print([&] { printer_->OnTestIterationStart(u, i); });
    }
    void OnEnvironmentsSetUpStart(const UnitTest& u) override
    {
        Print([&] { printer_->OnEnvironmentsSetUpStart(u); });
    }
    void OnEnvironmentsSetUpEnd(const UnitTest& u) override
    {
        Print([&] { printer_->OnEnvironmentsSetUpEnd(u); });
    }
    void OnTestSuiteStart(const TestSuite& s) override
    {
        Print([&] {
            printer_->OnTestSuiteStart(s);
            printer_->OnTestCaseStart(s);
        });
        capturing_ = true;
        Resume(true);
    }
    void OnTestStart(const TestInfo& t) override
    {
        Print([&] { printer_->OnTestStart(t); });
    }
    void OnTestDisabled(const TestInfo& t) override
    {
        Print([&] { printer_->OnTestDisabled(t); });
    }
    void OnTestPartResult(const TestPartResult& r) override
    {
        Print([&] { printer_->OnTestPartResult(r); });
    }
    void OnTestEnd(const TestInfo& t) override
    {
        Print([&] {
            if (t.result()->Failed()) ShowCaptured();
            Clear();
            printer_->OnTestEnd(t);
        });
    }
    void OnTestSuiteEnd(const TestSuite& s) override
    {
        capturing_ = false;
        Print([&] {
            if (s.ad_hoc_test_result().Failed()) ShowCaptured();
            Clear();
            printer_->OnTestSuiteEnd(s);
            printer_->OnTestCaseEnd(s);
        });
    }
    void OnEnvironmentsTearDownStart(const UnitTest& u) override
    {
        Print([&] { printer_->OnEnvironmentsTearDownStart(u); });
    }
    void OnEnvironmentsTearDownEnd(const UnitTest& u) override
    {
        Print([&] { printer_->OnEnvironmentsTearDownEnd(u); });
    }
    void OnTestIterationEnd(const UnitTest& u, int i) override
    {
        Print([&] { printer_->OnTestIterationEnd(u, i); });
    }
    void OnTestProgramEnd(const UnitTest& u) override
    {
        Print([&] { printer_->OnTestProgramEnd(u); });
    }

private:
    static constexpr int Streams[2] = {STDOUT_FILENO, STDERR_FILENO};

    static void Flush()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        std::fflush(stderr);
    }

    // Runs the printer on the real streams, then goes on capturing.
    template <typename Printing>
    void Print(Printing printing)
    {
        Resume(false);
        printing();
        Flush();
        Resume(capturing_);
    }

    // Sends the streams to the capture file (on) or back to where they were.
    void Resume(bool on)
    {
        if (on == redirected_) return;
        Flush();
        if (on) {
            if (!capture_) capture_ = std::tmpfile();
            if (!capture_) return;
            for (int i = 0; i < 2; ++i) {
                saved_[i] = dup(Streams[i]);
                dup2(fileno(capture_), Streams[i]);
            }
        } else {
            for (int i = 0; i < 2; ++i) {
                dup2(saved_[i], Streams[i]);
                close(saved_[i]);
            }
        }
        redirected_ = on;
    }

    void ShowCaptured()
    {
        if (!capture_) return;
        std::rewind(capture_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, capture_)) > 0) std::fwrite(buffer, 1, n, stdout);
        std::fflush(stdout);
    }

    void Clear()
    {
        if (capture_) std::fclose(capture_);
        capture_ = nullptr;
    }

    std::unique_ptr<TestEventListener> printer_;
    std::FILE* capture_ = nullptr;
    int saved_[2] = {-1, -1};
    bool redirected_ = false;
    bool capturing_ = false;
};

// Put in place when the tests start, after the command line chose the
// printer.
class QuietOutputEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        auto& listeners = UnitTest::GetInstance()->listeners();
        if (TestEventListener* printer = listeners.default_result_printer()) {
            listeners.Release(printer);
            listeners.Append(new QuietOutput(printer));
        }
    }
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new QuietOutputEnvironment);

}  // namespace
