// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the libjpeg binding shared by the JPEG image's coding operations. Only jpeg/
// includes this header (and so <jpeglib.h>).
//
// libjpeg is C: a C++ exception must never unwind through its frames. Every call into the
// library runs under a setjmp point (InLibrary); error_exit, the stream managers and the
// progress monitor store the exception to raise and longjmp back to that point, and
// InLibrary rethrows it outside the library.

#include "JPEGImage.h"
#include "JPEGMessages.h"

#include <atomic>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t
#include <exception>
#include <type_traits>
#include <jpeglib.h>
#include <jerror.h>

constexpr int JpegBufferSize = 4096;

// Whole-image buffers of the library (the coefficients of a progressive file) are refused
// beyond this many bytes, with the library's own "backing store" error.
constexpr long MaxLibraryMemory = 1L << 30;
// A progressive file with more scans than this is refused: each scan costs a pass over the
// whole coefficient buffer, so thousands of tiny scans would take minutes.
constexpr int MaxScans = 256;

// The parameters of a library message: integers, or one string of at most JMSG_STR_PARM_MAX
// bytes that need not end in a zero byte.
using TMessageParameters = decltype(jpeg_error_mgr::msg_parm);

// A library message as a callback finds it: plain data, copied there without allocating.
struct RawMessage {
    int Code;
    TMessageParameters Parameters;
};

struct ErrorManager : jpeg_error_mgr {
    jmp_buf Jump;                  // where error_exit and the callbacks return to
    std::exception_ptr* Pending;   // where they store the exception to raise there
    // The first warning since the library last reset the error manager (at the start of each
    // datastream); num_warnings counts the warnings since then.
    RawMessage FirstWarning;
};

// The message of the code with its parameters, its English text formatted from the error
// manager's tables (the library's own for codes outside them), every parameter read within
// its bounds.
TJPEGMessage LibraryMessageOf(const jpeg_error_mgr& err, int code, const TMessageParameters& parameters);
// The warnings the error manager counted since the library last reset it.
TJPEGWarnings WarningsOf(const ErrorManager& err);

struct ProgressBlock : jpeg_progress_mgr {
    TJPEGImage* Image;   // none means no events
    int32_t LastPercent;
    uint32_t LastTime;   // tick count of the last accepted monitor call; 0 for none yet
    int32_t LastRow;
    // A band of a decode in bands (JPEGBands.cpp): its percentage counts the rows up to BandRows
    // (0: the library's count), a quiet band raises no events but still reads the image's cancel
    // flag, and every band stops, raising TBandStopped, once Stop is set.
    int32_t BandRows;
    bool Quiet;
    const std::atomic<bool>* Stop;
};

// What a band of a decode in bands raises when the other band has failed.
struct TBandStopped { };

// One libjpeg compressor or decompressor with everything attached to it. Lives in automatic
// storage of one operation; zero in every byte before it is opened.
struct CodecContext {
    ErrorManager Error;
    ProgressBlock Progress;
    J_DCT_METHOD FinalDctMethod;
    uint8_t FinalTwoPassQuantize;
    J_DITHER_MODE FinalDitherMode;
    union {
        jpeg_decompress_struct Decompressor;
        jpeg_compress_struct Compressor;
    };

    j_common_ptr Common() { return reinterpret_cast<j_common_ptr>(&Decompressor); }
};

struct StreamSourceManager {
    jpeg_source_mgr Public;
    TStream* Stream;
    JOCTET* Buffer;
    bool StartOfFile;
};

struct StreamDestinationManager {
    jpeg_destination_mgr Public;
    TStream* Stream;
    JOCTET* Buffer;
};

// The constant error manager copied into every codec object, with the library's message
// table: fatal errors raise EJPEG with the library's message, warnings are counted and the
// first kept, trace and informational messages are dropped.
extern const jpeg_error_mgr ErrorManagerTemplate;

enum TCodecKind { ckDecompress, ckCompress };

// Zero-fills the context, links the error manager, creates the codec object and attaches the
// progress block with the image. On failure nothing needs closing.
void OpenCodecContext(CodecContext& context, TCodecKind kind, TJPEGImage* image);
// Destroys the codec object when it exists; harmless on a closed or zero-filled context.
void CloseCodecContext(CodecContext& context);

// Owns one codec context for the length of one operation: opened in the constructor, closed in
// the destructor, whichever way the operation ends. This is safe beside the library's longjmp
// because the only setjmp lies in RunProtected, in a frame below the owner's: a jump never
// skips the owner's destructor.
class TCodec {
public:
    TCodec(TCodecKind kind, TJPEGImage* image) { OpenCodecContext(FContext, kind, image); }
    ~TCodec() { CloseCodecContext(FContext); }
    TCodec(const TCodec&) = delete;
    TCodec& operator=(const TCodec&) = delete;

    CodecContext& Context() { return FContext; }
    ErrorManager& Error() { return FContext.Error; }
    jpeg_decompress_struct& Decompressor() { return FContext.Decompressor; }
    jpeg_compress_struct& Compressor() { return FContext.Compressor; }

private:
    CodecContext FContext;
};

void AttachStreamSource(j_decompress_ptr decompressor, TStream& stream);
void AttachStreamDestination(j_compress_ptr compressor, TStream& stream);

// Stores the exception and jumps back to the protected call. Only from outside a catch block:
// jumping out of a handler would skip the end of the catch.
[[noreturn]] void JumpBack(j_common_ptr cinfo);

// Runs C++ code from a library callback: when it throws, the exception is stored and the
// callback jumps back to the protected call, so that it never unwinds through the library.
template <typename Call>
void CallOrJump(j_common_ptr cinfo, Call&& call)
{
    const bool completed = [&]() noexcept {
        try {
            call();
            return true;
        } catch (...) {
            *static_cast<ErrorManager*>(cinfo->err)->Pending = std::current_exception();
            return false;
        }
    }();
    if (!completed)
        JumpBack(cinfo);
}

// Runs step() under a setjmp point and rethrows what error_exit or a callback stored.
// WARNING: the step runs in frames that a longjmp may skip: it must not create objects with
// destructors, and must not keep locals that it changes after a library call and reads later.
bool RunProtected(ErrorManager& error, void (*step)(void*), void* data);

template <typename Step>
void InLibrary(ErrorManager& error, Step&& step)
{
    std::exception_ptr pending;
    error.Pending = &pending;
    const bool completed = RunProtected(error, [](void* s) { (*static_cast<std::remove_reference_t<Step>*>(s))(); }, &step);
    error.Pending = nullptr;
    if (!completed)
        std::rethrow_exception(pending);
}

// The scans of compressed data, counted from its markers up to the end of the first image
// without decoding; counting stops once the count exceeds limit.
int CountScans(const uint8_t* data, size_t size, int limit);
// The bytes of the whole-image buffers the library allocates when a decompression starts with
// the decompressor's present settings (output dimensions calculated): the coefficients of a
// multi-scan or buffered decode, the picture and histogram of two-pass quantisation.
int64_t WholeImageBytes(jpeg_decompress_struct& d);
// Raises EJPEG, before anything large is allocated, for a decode of the data that is bound to
// fail or that the data cannot justify: more scans than MaxScans, whole-image buffers (the
// library's and the decoder's own, ownBytes) beyond MaxLibraryMemory (the library's own
// refusal, earlier), or Huffman data too short to hold a code for every block of the picture.
void RefuseHopelessDecode(jpeg_decompress_struct& d, const uint8_t* data, size_t size, int64_t ownBytes);

// The progress monitor installed on every decode and encode.
void ProgressMonitor(j_common_ptr cinfo);

// Decodes the image's bytes at eighths/8 in two bands on two threads into the bitmap, as
// TJPEGImage::DecodeInto describes; false, before any event or change, when the picture is no
// sequential 24-bit colour decode of at least four rows of blocks.
bool DecodeInBands(TJPEGImage& image, TBitmap& bitmap, int eighths, TJPEGWarnings& warnings);
