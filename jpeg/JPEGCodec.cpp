// SPDX-License-Identifier: GPL-2.0-or-later
#include "JPEGCodec_p.h"

#include "Consts.h"
#include "jconsts.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Builds the exception, with the library's message, in a frame of its own, so that everything
// it creates is destroyed before the jump.
static void StoreError(ErrorManager* err) noexcept
{
    try {
        *err->Pending = std::make_exception_ptr(EJPEG(LibraryMessageOf(*err, err->msg_code, err->msg_parm)));
    } catch (...) {
        *err->Pending = std::current_exception();
    }
}

extern "C" {

// Fatal error: raise EJPEG with the message. Never returns to the library.
static void jpeg_error_exit(j_common_ptr cinfo)
{
    auto* err = static_cast<ErrorManager*>(cinfo->err);
    StoreError(err);
    longjmp(err->Jump, 1);
}

// Warnings (level -1) are counted, and the first is kept as plain data for the decode to read
// afterwards; trace and informational messages (level 0 and above) are dropped. Neither
// allocates nor raises.
static void jpeg_emit_message(j_common_ptr cinfo, int msg_level)
{
    if (msg_level >= 0)
        return;
    auto* err = static_cast<ErrorManager*>(cinfo->err);
    if (err->num_warnings == 0)
        err->FirstWarning = { err->msg_code, err->msg_parm };
    if (err->num_warnings < std::numeric_limits<int>::max())
        ++err->num_warnings;
}

// Nothing is printed: messages reach the user through EJPEG and the decode's warnings.
static void jpeg_output_message(j_common_ptr) { }
static void jpeg_format_message(j_common_ptr, char*) { }

// Called when a new datastream begins and when a compression starts.
static void jpeg_reset_error_mgr(j_common_ptr cinfo)
{
    cinfo->err->msg_code = 0;
    cinfo->err->num_warnings = 0;
}

} // extern "C"

const jpeg_error_mgr ErrorManagerTemplate = [] {
    // The library's standard manager brings its message table; every callback is ours.
    jpeg_error_mgr e;
    jpeg_std_error(&e);
    e.error_exit = jpeg_error_exit;
    e.emit_message = jpeg_emit_message;
    e.output_message = jpeg_output_message;
    e.format_message = jpeg_format_message;
    e.reset_error_mgr = jpeg_reset_error_mgr;
    return e;
}();

TJPEGWarnings WarningsOf(const ErrorManager& err)
{
    TJPEGWarnings warnings;
    if (err.num_warnings <= 0)
        return warnings;
    warnings.Count = static_cast<int>(err.num_warnings);
    warnings.First = LibraryMessageOf(err, err.FirstWarning.Code, err.FirstWarning.Parameters);
    return warnings;
}

EJPEG::EJPEG(TJPEGMessage message)
    : EInvalidGraphic(Format(sJPEGError(), { message.Code }))
    , FLibraryMessage(std::move(message))
{
}

EJPEG EJPEG::WithCode(int code, std::initializer_list<int> params)
{
    TMessageParameters parameters;
    std::memset(&parameters, 0, sizeof parameters);
    std::copy_n(params.begin(), std::min<size_t>(params.size(), std::size(parameters.i)), parameters.i);
    return EJPEG(LibraryMessageOf(ErrorManagerTemplate, code, parameters));
}

void JumpBack(j_common_ptr cinfo) { longjmp(static_cast<ErrorManager*>(cinfo->err)->Jump, 1); }

// WARNING: setjmp frame. Nothing here has a destructor, and nothing is changed after setjmp.
bool RunProtected(ErrorManager& error, void (*step)(void*), void* data)
{
    if (setjmp(error.Jump))
        return false;
    step(data);
    return true;
}

void OpenCodecContext(CodecContext& context, TCodecKind kind, TJPEGImage* image)
{
    std::memset(static_cast<void*>(&context), 0, sizeof context);
    static_cast<jpeg_error_mgr&>(context.Error) = ErrorManagerTemplate;
    context.Decompressor.err = &context.Error;
    // A failed creation (a version or struct size mismatch) leaves nothing to close: the
    // library frees what it allocated before reporting.
    try {
        InLibrary(context.Error, [&] {
            if (kind == ckDecompress)
                jpeg_create_decompress(&context.Decompressor);
            else
                jpeg_create_compress(&context.Compressor);
        });
    } catch (...) {
        context.Decompressor.err = nullptr;
        throw;
    }
    context.Common()->mem->max_memory_to_use = MaxLibraryMemory;
    context.Progress.progress_monitor = ProgressMonitor;
    context.Progress.Image = image;
    context.Common()->progress = &context.Progress;
}

void CloseCodecContext(CodecContext& context)
{
    if (context.Common()->err) {
        jpeg_destroy(context.Common());
        context.Common()->err = nullptr;
    }
}

// --- The stream source: a non-suspending source that reads 4096-byte blocks ---

// A memory stream (the compressed bytes of an image always are one) hands the library all of
// its remaining bytes in place, in one fill. Besides saving the copy, this keeps enough data
// buffered for libjpeg-turbo's fast Huffman decoder, which needs 512 bytes a block of the
// MCU (3 KB for 4:2:0) in the buffer and otherwise falls back to its slow path: with 4 KB
// blocks three quarters of a photo decoded the slow way (measured: +7 to +15 %).
static bool GiveMemoryInPlace(StreamSourceManager* src)
{
    auto* memory = dynamic_cast<TMemoryStream*>(src->Stream);
    if (!memory)
        return false;
    const int64_t position = memory->Position();
    if (position < 0 || position >= memory->Size())
        return false;
    src->Public.next_input_byte = memory->Memory() + position;
    src->Public.bytes_in_buffer = static_cast<size_t>(memory->Size() - position);
    memory->Seek(0, soEnd);
    src->StartOfFile = false;
    return true;
}

extern "C" {

static void stream_init_source(j_decompress_ptr cinfo)
{
    reinterpret_cast<StreamSourceManager*>(cinfo->src)->StartOfFile = true;
}

// Fills the buffer with one Read of up to 4096 bytes. At the end of the data it supplies an
// end-of-image marker, so that data that ends early still decodes; an empty stream at the
// very start is the fatal JERR_INPUT_EMPTY. Never suspends.
static boolean stream_fill_input_buffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<StreamSourceManager*>(cinfo->src);
    if (GiveMemoryInPlace(src))
        return TRUE;
    int64_t count = 0;
    CallOrJump(reinterpret_cast<j_common_ptr>(cinfo), [&] { count = src->Stream->Read(src->Buffer, JpegBufferSize); });
    if (count <= 0) {
        if (src->StartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->Buffer[0] = 0xFF;
        src->Buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->Public.next_input_byte = src->Buffer;
    src->Public.bytes_in_buffer = static_cast<size_t>(count);
    src->StartOfFile = false;
    return TRUE;
}

// Not granted the right to suspend: a skip past the end ends because every fill after the
// end supplies the two marker bytes.
static void stream_skip_input_data(j_decompress_ptr cinfo, long num_bytes)
{
    if (num_bytes <= 0)
        return;
    auto* src = reinterpret_cast<StreamSourceManager*>(cinfo->src);
    while (num_bytes > static_cast<long>(src->Public.bytes_in_buffer)) {
        num_bytes -= static_cast<long>(src->Public.bytes_in_buffer);
        stream_fill_input_buffer(cinfo);
    }
    src->Public.next_input_byte += num_bytes;
    src->Public.bytes_in_buffer -= static_cast<size_t>(num_bytes);
}

// The stream is neither closed nor repositioned.
static void stream_term_source(j_decompress_ptr) { }

// --- The stream destination: 4096-byte blocks, one Write each ---

static void stream_init_destination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestinationManager*>(cinfo->dest);
    dest->Buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, JpegBufferSize));
    dest->Public.next_output_byte = dest->Buffer;
    dest->Public.free_in_buffer = JpegBufferSize;
}

static void WriteBlock(j_compress_ptr cinfo, int64_t count)
{
    auto* dest = reinterpret_cast<StreamDestinationManager*>(cinfo->dest);
    int64_t written = 0;
    CallOrJump(reinterpret_cast<j_common_ptr>(cinfo), [&] { written = dest->Stream->Write(dest->Buffer, count); });
    if (written < count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Writes the whole buffer; never suspends.
static boolean stream_empty_output_buffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestinationManager*>(cinfo->dest);
    WriteBlock(cinfo, JpegBufferSize);
    dest->Public.next_output_byte = dest->Buffer;
    dest->Public.free_in_buffer = JpegBufferSize;
    return TRUE;
}

// Called by jpeg_finish_compress: writes what is left in the buffer.
static void stream_term_destination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestinationManager*>(cinfo->dest);
    const int64_t count = JpegBufferSize - static_cast<int64_t>(dest->Public.free_in_buffer);
    if (count > 0)
        WriteBlock(cinfo, count);
}

} // extern "C"

void AttachStreamSource(j_decompress_ptr cinfo, TStream& stream)
{
    auto* src = reinterpret_cast<StreamSourceManager*>(cinfo->src);
    if (!src) {
        auto common = reinterpret_cast<j_common_ptr>(cinfo);
        src = static_cast<StreamSourceManager*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(StreamSourceManager)));
        src->Buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, JpegBufferSize));
        cinfo->src = &src->Public;
    }
    src->Public.init_source = stream_init_source;
    src->Public.fill_input_buffer = stream_fill_input_buffer;
    src->Public.skip_input_data = stream_skip_input_data;
    src->Public.resync_to_restart = jpeg_resync_to_restart;
    src->Public.term_source = stream_term_source;
    src->Stream = &stream;
    src->Public.bytes_in_buffer = 0;
    src->Public.next_input_byte = nullptr;
}

void AttachStreamDestination(j_compress_ptr cinfo, TStream& stream)
{
    auto* dest = reinterpret_cast<StreamDestinationManager*>(cinfo->dest);
    if (!dest) {
        dest = static_cast<StreamDestinationManager*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamDestinationManager)));
        cinfo->dest = &dest->Public;
    }
    dest->Public.init_destination = stream_init_destination;
    dest->Public.empty_output_buffer = stream_empty_output_buffer;
    dest->Public.term_destination = stream_term_destination;
    dest->Stream = &stream;
}

TLibraryVersion JPEGLibrary()
{
    // Packed as major * 1000000 + minor * 1000 + patch.
    constexpr int version = LIBJPEG_TURBO_VERSION_NUMBER;
    return { QStringLiteral("libjpeg-turbo"),
        QStringLiteral("%1.%2.%3").arg(version / 1000000).arg(version / 1000 % 1000).arg(version % 1000) };
}
