// SPDX-License-Identifier: GPL-2.0-or-later
#include "FuzzSupport.h"

#include "Bitmap.h"
#include "FileFormats.h"
#include "Gdi.h"
#include "ImageFormats.h"
#include "JPEGImage.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

// Sanitizer settings built into every fuzz program, so that a replay behaves as the fuzzing
// did whatever the environment says:
// - requests for more memory than can be had return null, as the C library does, so that the
//   code's own refusal (EOutOfMemory, EStreamError) is what is tested;
// - memory that Qt and the font and bus libraries keep for the life of the process is not a leak;
// - no record of the thread-local blocks of libraries loaded later, whose bounds the runtime
//   misreads (cmake/SanitizerOptions.cpp says why).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:detect_leaks=1:intercept_tls_get_addr=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libdbus\n";
}

// libFuzzer's start-up call, once per process, before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives to the end of the process, as libFuzzer never returns from its loop.
    new QGuiApplication(*argc, *argv);
    JPEGUnitStartup();
    ImageFormatsStartup();
    // Bitmaps are refused beyond 16 MiB in place of 2 GiB: the refusal is the same code at any
    // limit, and a fuzz run should spend its time on many inputs, not on filling one bitmap.
    TBitmap::SetMaxBytes(int64_t(16) << 20);
    SetTickCountSource([] {
        static uint32_t now = 0;
        now += 500;
        return now;
    });
    return 0;
}

void TFuzzInput::RestInto(TMemoryStream& stream) const
{
    stream.WriteBuffer(Rest(), static_cast<int64_t>(RestSize()));
    stream.SetPosition(0);
}

std::unique_ptr<TGraphic> NewGraphic(const QString& extension)
{
    const std::optional<TGraphicClass> graphicClass = TFileFormatsList::Instance().FindExtension(extension);
    Require(graphicClass.has_value(), "every extension of the fuzz programs is registered");
    return std::unique_ptr<TGraphic>(graphicClass->Create());
}

TSmallCanvas::TSmallCanvas()
    : FImage(Side, Side, QImage::Format_ARGB32_Premultiplied)
    , FCanvas(FPainter)
{
    FImage.fill(Qt::white);
    FPainter.begin(&FImage);
}

void TSmallCanvas::Draw(TGraphic& graphic, uint8_t choice)
{
    switch (choice % 7) {
    case 0:
        FCanvas.StretchDraw(Rect(0, 0, Side, Side), &graphic);
        break;
    case 1:
        FCanvas.Draw(3, 5, &graphic);
        break;
    case 2:
        FCanvas.StretchDraw(Rect(10, 10, 11, 11), &graphic);
        break;
    case 3:
        FCanvas.StretchDraw(Rect(10, 10, 10, 30), &graphic);
        break;
    case 4:
        FCanvas.StretchDraw(Rect(Side, Side, 0, 0), &graphic);
        break;
    case 5:
        FCanvas.StretchDraw(Rect(-40000, -30000, 40000, 30000), &graphic);
        break;
    case 6:
        FCanvas.StretchDraw(Rect(-100, Side + 10, -1, 2 * Side), &graphic);
        break;
    }
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "Property broken: %s\n", what);
    std::abort();
}
