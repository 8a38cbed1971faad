// SPDX-License-Identifier: GPL-2.0-or-later
// The decode service on its own: what the window's thread hears of each kind of job, in order.

#include "picture/DecodeService.h"
#include "picture/PictureKinds.h"
#include "RasterImage.h"
#include "Streams.h"
#include "ViewerFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Every look of a decode at the clock takes a few milliseconds and moves the clock 600 ms, so that
// a decode takes a while and raises running events; `Looked` tells that a decode is under way.
class SlowClock {
public:
    SlowClock()
        : FGuard([this] {
            Looked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            return FNow += 600;
        })
    {
    }
    std::atomic<bool> Looked { false };

private:
    std::atomic<uint32_t> FNow { 100000 };
    TickSourceGuard FGuard;
};

// A gate that decodes wait at until the test opens it, counting them.
class TGate {
public:
    int Waiting() const
    {
        std::lock_guard lock(FMutex);
        return FWaiting;
    }
    int Passed() const
    {
        std::lock_guard lock(FMutex);
        return FPassed;
    }
    void Open()
    {
        {
            std::lock_guard lock(FMutex);
            FOpen = true;
        }
        FChanged.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(FMutex);
        ++FWaiting;
        FChanged.wait(lock, [this] { return FOpen; });
        --FWaiting;
        ++FPassed;
    }
    // Opens the gate when it goes, so that no decode waits for ever after a failure.
    struct TOpener {
        TGate& Gate;
        ~TOpener() { Gate.Open(); }
    };

private:
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    int FWaiting = 0;
    int FPassed = 0;
    bool FOpen = false;
};

// A picture of a format of its own, 4 x 4, whose decode passes the gate first.
class TGatedImage : public TRasterImage {
    DECLARE_CLASS_INFO()
public:
    explicit TGatedImage(TGate& gate)
        : FGate(gate)
    {
    }

protected:
    TImageInfo ReadInfo(const QByteArray&) const override
    {
        TImageInfo info;
        info.Size = QSize(4, 4);
        return info;
    }
    std::unique_ptr<TFrameReader> NewReader(const QByteArray&, const TImageInfo&) const override
    {
        struct TReader : TFrameReader {
            TGate& Gate;
            explicit TReader(TGate& gate)
                : Gate(gate)
            {
            }
            TImageFrame Read(int) override
            {
                Gate.Pass();
                QImage image(4, 4, QImage::Format_RGB32);
                image.fill(Qt::gray);
                return { image, 0, {} };
            }
        };
        return std::make_unique<TReader>(FGate);
    }
    QString InvalidText() const override { return QStringLiteral("Gated image is not valid"); }

private:
    TGate& FGate;
};

DEFINE_CLASS_INFO(TGatedImage, TRasterImage)

// A request for the window to decode a picture that waits at the gate.
TDecodeRequest Gated(TGate& gate)
{
    TDecodeRequest request;
    auto picture = std::make_unique<TGatedImage>(gate);
    TMemoryStream bytes;
    bytes.SetSize(4);
    std::memcpy(bytes.Memory(), "gate", 4);
    picture->ReadFromStream(bytes);
    request.Graphic = std::move(picture);
    request.Metadata = TPictureMetadata {};
    return request;
}

// What reached the window's thread, as words: "start", "running", "end", then the outcome.
struct TArrivals {
    QStringList Events;
    TDecodeOutcome Outcome;
    int Outcomes = 0;

    TDecodeService::TNoteSink Notes()
    {
        return [this](const TProgressNote& note) {
            const char* stage = note.Stage == prStarting ? "start" : note.Stage == prRunning ? "running" : "end";
            if (Events.isEmpty() || Events.last() != stage)
                Events << stage;
        };
    }
    TDecodeService::TOutcomeSink Ends()
    {
        return [this](TDecodeOutcome& outcome) {
            ++Outcomes;
            Outcome = outcome;
            const char* result[] = { "decoded", "failed", "cancelled" };
            Events << result[int(outcome.Result)];
        };
    }
};

class DecodeServiceTest : public testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        WriteJpeg(Path("small.jpg"), TestPattern(64, 48), TJpegKind::Baseline);
        WriteJpeg(Path("large.jpg"), TestPattern(400, 400), TJpegKind::Progressive);
    }
    QString Path(const char* name) const { return Folder.filePath(QString::fromLatin1(name)); }

    // A request for the window: the file's image, loaded here, at full scale.
    TDecodeRequest ForWindow(const char* name) const
    {
        TDecodeRequest request = Ahead(name);
        auto image = std::make_unique<TJPEGImage>();
        image->ReadFromFile(request.Key.Path);
        request.Key.Options = TDecodeOptions::Of(*image);
        request.Graphic = std::move(image);
        return request;
    }
    // A request to decode ahead: the file is loaded on the worker, at the natural view's scale.
    TDecodeRequest Ahead(const char* name) const
    {
        TDecodeRequest request;
        request.Key.Path = Path(name);
        request.Key.Stamp = TFileStamp::Of(request.Key.Path);
        request.Key.Options.Jpeg = true;
        return request;
    }

    QTemporaryDir Folder;
    TDecodeService Service;
};

} // namespace

TEST_F(DecodeServiceTest, EachJobIsHeardAsItsProtocolSays)
{
    const struct {
        const char* Name;
        std::function<void(DecodeServiceTest&, TArrivals&)> Drive;
        QStringList Events;
        int CachedAfter;
    } cases[] = {
        { "a decode: notes, then one outcome, kept in the cache",
            [](DecodeServiceTest& t, TArrivals& a) { t.Service.Decode(t.ForWindow("small.jpg"), a.Notes(), a.Ends()); },
            { "start", "decoded" }, 1 },
        { "a cancel: a cancelled outcome, nothing kept",
            [](DecodeServiceTest& t, TArrivals& a) {
                SlowClock slow;
                const auto ticket = t.Service.Decode(t.ForWindow("large.jpg"), a.Notes(), a.Ends());
                ASSERT_TRUE(WaitFor([&] { return a.Events.contains("running"); }));
                t.Service.Cancel(ticket);
                ASSERT_TRUE(WaitFor([&] { return t.Service.IsIdle(); }));
            },
            { "start", "running", "cancelled" }, 0 },
        { "a cancel before the job runs: cancelled without a decode",
            [](DecodeServiceTest& t, TArrivals& a) {
                // Every worker held at a gate, so that the job waits however slow the machine.
                TGate gate;
                const TGate::TOpener opener { gate };
                const int workers = TDecodeService::DefaultWorkers();
                for (int i = 0; i < workers; ++i)
                    t.Service.Decode(Gated(gate), nullptr, nullptr);
                ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == workers; }));
                const auto ticket = t.Service.Decode(t.ForWindow("small.jpg"), a.Notes(), a.Ends());
                t.Service.Cancel(ticket);
                gate.Open();
                ASSERT_TRUE(WaitFor([&] { return t.Service.IsIdle(); }));
            },
            { "cancelled" }, 0 },
        { "an abandoned job: nothing arrives",
            [](DecodeServiceTest& t, TArrivals& a) {
                t.Service.Abandon(t.Service.Decode(t.ForWindow("small.jpg"), a.Notes(), a.Ends()));
            },
            {}, -1 },
        { "a failure: the library's error",
            [](DecodeServiceTest& t, TArrivals& a) {
                QFile file(t.Path("large.jpg"));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                QByteArray bytes = file.readAll();
                const qsizetype second = bytes.indexOf("\xFF\xDA", bytes.indexOf("\xFF\xDA") + 2);
                const int components = static_cast<uint8_t>(bytes[second + 4]);
                bytes[second + 5 + 2 * components] = 0; // a DC-and-AC scan: impossible
                bytes[second + 6 + 2 * components] = 63;
                WriteText(t.Path("broken.jpg"), bytes);
                t.Service.Decode(t.ForWindow("broken.jpg"), a.Notes(), a.Ends());
            },
            { "start", "failed" }, 0 },
        { "a decode ahead taken over: its notes from then on, then its outcome, one decode",
            [](DecodeServiceTest& t, TArrivals& a) {
                SlowClock slow;
                std::vector<TDecodeRequest> ahead;
                ahead.push_back(t.Ahead("large.jpg"));
                t.Service.DecodeAhead(std::move(ahead));
                ASSERT_TRUE(WaitFor([&] { return slow.Looked.load(); }));
                TDecodeRequest request = t.ForWindow("large.jpg");
                t.Service.Decode(std::move(request), a.Notes(), a.Ends());
                ASSERT_TRUE(WaitFor([&] { return t.Service.IsIdle(); }));
            },
            { "running", "decoded" }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Service.Cache().SetBudget(0);
        Service.Cache().SetBudget(TPictureCache::DefaultBudget);
        TArrivals arrivals;
        c.Drive(*this, arrivals);
        ASSERT_TRUE(WaitFor([&] { return Service.IsIdle(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(arrivals.Events, c.Events);
        EXPECT_LE(arrivals.Outcomes, 1);
        if (c.CachedAfter >= 0) {
            EXPECT_EQ(Service.Cache().Count(), c.CachedAfter);
        }
        if (arrivals.Outcomes == 1) {
            EXPECT_EQ(arrivals.Outcome.Picture == nullptr, arrivals.Outcome.Result == TDecodeResult::Cancelled);
            EXPECT_EQ(arrivals.Outcome.Error != nullptr, arrivals.Outcome.Result == TDecodeResult::Failed);
        }
    }
}

// Pictures compared side by side decode side by side: the window's decodes each hold a worker of
// their own at once, and the one queued after the workers are taken waits for one.
TEST_F(DecodeServiceTest, TheWindowsDecodesRunSideBySideOneAWorker)
{
    constexpr int Workers = 3;
    TGate gate;
    TDecodeService service(Workers);
    const TGate::TOpener opener { gate };
    std::vector<TArrivals> arrivals(Workers + 1);
    for (TArrivals& a : arrivals)
        service.Decode(Gated(gate), a.Notes(), a.Ends());
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == Workers; }));
    QCoreApplication::processEvents();
    for (const TArrivals& a : arrivals)
        EXPECT_EQ(a.Outcomes, 0);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return service.IsIdle(); }));
    QCoreApplication::processEvents();
    for (const TArrivals& a : arrivals)
        EXPECT_EQ(a.Events, QStringList { QStringLiteral("decoded") });
    EXPECT_EQ(gate.Passed(), Workers + 1);
}

TEST_F(DecodeServiceTest, WorkAheadSkipsWhatIsCachedAndAReductionGivesTheSizeAsked)
{
    // A picture cached for the key is kept as it is: decoding ahead does not make it again.
    TDecodeRequest request = Ahead("small.jpg");
    TDecodeKey key = request.Key;
    key.Options.Denominator = 1;
    auto marker = std::make_shared<TDecodedPicture>();
    marker->Display = TestPattern(8, 8);
    Service.Cache().Insert(key, marker);
    std::vector<TDecodeRequest> requests;
    requests.push_back(std::move(request));
    Service.DecodeAhead(std::move(requests));
    ASSERT_TRUE(WaitFor([&] { return Service.IsIdle(); }));
    EXPECT_EQ(Service.Cache().Find(key), marker);

    QImage reduced;
    Service.Reduce(TestPattern(100, 60), QSize(10, 6), [&](const QImage& image) { reduced = image; });
    ASSERT_TRUE(WaitFor([&] { return !reduced.isNull(); }));
    EXPECT_EQ(reduced.size(), QSize(10, 6));
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32) << "the screen's own format";

    EXPECT_TRUE(WorthDecodingAhead(Path("small.jpg")));
    EXPECT_TRUE(WorthDecodingAhead("x.BMP"));
    EXPECT_FALSE(WorthDecodingAhead("x.wmf")) << "a metafile draws itself";
    EXPECT_TRUE(WorthDecodingAhead("x.heic"));
    EXPECT_FALSE(WorthDecodingAhead("x.svg")) << "so does a drawing";
    EXPECT_FALSE(WorthDecodingAhead("notes.txt"));
}

// A picture for the window of a megapixel or more decodes in two bands (here at its own scale; at
// 5/8 it is smaller and decodes on the worker alone), into exactly what one thread gives. A
// cancel during the bands leaves nothing.
TEST_F(DecodeServiceTest, ALargeSequentialPictureForTheWindowIsTheOneThreadDecode)
{
    WriteJpeg(Path("wide.jpg"), TestPattern(1600, 1200), TJpegKind::Baseline);
    TJPEGImage own;
    own.ReadFromFile(Path("wide.jpg"));
    for (int eighths : { 8, 5 }) {
        SCOPED_TRACE(eighths);
        TBitmap expected;
        own.DecodeInto(expected, eighths, dtOne);
        TDecodeRequest request = ForWindow("wide.jpg");
        request.Key.Options = request.Key.Options.AtEighths(eighths);
        TArrivals arrivals;
        Service.Decode(std::move(request), arrivals.Notes(), arrivals.Ends());
        ASSERT_TRUE(WaitFor([&] { return Service.IsIdle() && arrivals.Outcomes == 1; }));
        ASSERT_NE(arrivals.Outcome.Picture, nullptr);
        EXPECT_EQ(arrivals.Outcome.Picture->Bitmap->Image(), expected.Image());
        EXPECT_EQ(arrivals.Outcome.Picture->Eighths, eighths);
    }
    Service.Cache().SetBudget(0);
    Service.Cache().SetBudget(TPictureCache::DefaultBudget);
    SlowClock slow;
    TArrivals arrivals;
    const auto ticket = Service.Decode(ForWindow("wide.jpg"), arrivals.Notes(), arrivals.Ends());
    ASSERT_TRUE(WaitFor([&] { return slow.Looked.load(); }));
    Service.Cancel(ticket);
    ASSERT_TRUE(WaitFor([&] { return Service.IsIdle() && arrivals.Outcomes == 1; }));
    EXPECT_EQ(arrivals.Outcome.Result, TDecodeResult::Cancelled);
    EXPECT_EQ(Service.Cache().Count(), 0);
}
