<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Application</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Zarvenko Tavlimo</source>
        <translation>Zarvenko Tavlimo</translation>
    </message>
</context>
<context>
    <name>Applications</name>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 could not be started: %2</translation>
    </message>
    <message>
        <source>The application %1 is not installed</source>
        <translation>The application %1 is not installed</translation>
    </message>
    <message>
        <source>The desktop has no application that opens folders</source>
        <translation>The desktop has no application that opens folders</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>A picture viewer for JPEG photographs.</source>
        <translation>A picture viewer for JPEG photographs.</translation>
    </message>
    <message>
        <source>A picture to show, or a folder to browse.</source>
        <translation>A picture to show, or a folder to browse.</translation>
    </message>
    <message>
        <source>Only one file or folder can be opened.</source>
        <translation>Only one file or folder can be opened.</translation>
    </message>
</context>
<context>
    <name>Consts</name>
    <message>
        <source>Cannot assign a %s to a %s</source>
        <translation>Cannot assign a %s to a %s</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Stream read error</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Stream write error</translation>
    </message>
    <message>
        <source>Out of memory while expanding memory stream</source>
        <translation>Out of memory while expanding memory stream</translation>
    </message>
    <message>
        <source>Cannot open file %s</source>
        <translation>Cannot open file %s</translation>
    </message>
    <message>
        <source>Cannot create file %s</source>
        <translation>Cannot create file %s</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%s)</source>
        <translation>Unknown picture file extension (.%s)</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Bitmap image is not valid</translation>
    </message>
    <message>
        <source>Icon image is not valid</source>
        <translation>Icon image is not valid</translation>
    </message>
    <message>
        <source>Metafile is not valid</source>
        <translation>Metafile is not valid</translation>
    </message>
    <message>
        <source>Invalid floating point operation</source>
        <translation>Invalid floating point operation</translation>
    </message>
    <message>
        <source>Floating point division by zero</source>
        <translation>Floating point division by zero</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>Unsupported clipboard format</source>
        <translation>Unsupported clipboard format</translation>
    </message>
    <message>
        <source>Operation aborted</source>
        <translation>Operation aborted</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Metafiles</source>
        <translation>Metafiles</translation>
    </message>
    <message>
        <source>Enhanced Metafiles</source>
        <translation>Enhanced Metafiles</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Icons</translation>
    </message>
    <message>
        <source>Bitmaps</source>
        <translation>Bitmaps</translation>
    </message>
    <message>
        <source>Cannot change the size of an icon</source>
        <translation>Cannot change the size of an icon</translation>
    </message>
    <message>
        <source>Clipboard does not support Icons</source>
        <translation>Clipboard does not support Icons</translation>
    </message>
    <message>
        <source>Scan line index out of range</source>
        <translation>Scan line index out of range</translation>
    </message>
    <message>
        <source>Range check error</source>
        <translation>Range check error</translation>
    </message>
    <message>
        <source>Cannot change the size of this picture</source>
        <translation>Cannot change the size of this picture</translation>
    </message>
    <message>
        <source>%s image is not valid</source>
        <translation>%s image is not valid</translation>
    </message>
    <message>
        <source>%s image is not valid: %s</source>
        <translation>%s image is not valid: %s</translation>
    </message>
    <message>
        <source>PNG Images</source>
        <translation>PNG Images</translation>
    </message>
    <message>
        <source>GIF Images</source>
        <translation>GIF Images</translation>
    </message>
    <message>
        <source>WebP Images</source>
        <translation>WebP Images</translation>
    </message>
    <message>
        <source>TIFF Images</source>
        <translation>TIFF Images</translation>
    </message>
    <message>
        <source>SVG Drawings</source>
        <translation>SVG Drawings</translation>
    </message>
    <message>
        <source>Compressed SVG Drawings</source>
        <translation>Compressed SVG Drawings</translation>
    </message>
    <message>
        <source>HEIF Images</source>
        <translation>HEIF Images</translation>
    </message>
    <message>
        <source>AVIF Images</source>
        <translation>AVIF Images</translation>
    </message>
    <message>
        <source>JPEG XL Images</source>
        <translation>JPEG XL Images</translation>
    </message>
    <message>
        <source>TGA Images</source>
        <translation>TGA Images</translation>
    </message>
    <message>
        <source>Apple Icon Images</source>
        <translation>Apple Icon Images</translation>
    </message>
    <message>
        <source>WBMP Images</source>
        <translation>WBMP Images</translation>
    </message>
    <message>
        <source>RAW: %s</source>
        <translation>RAW: %s</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>the file holds no picture LibRaw can develop</source>
        <translation>the file holds no picture LibRaw can develop</translation>
    </message>
    <message>
        <source>the embedded preview lies past the end of the file</source>
        <translation>the embedded preview lies past the end of the file</translation>
    </message>
    <message>
        <source>the image data ends before the picture does</source>
        <translation>the image data ends before the picture does</translation>
    </message>
    <message>
        <source>the image data is damaged at byte %d</source>
        <translation>the image data is damaged at byte %d</translation>
    </message>
    <message>
        <source>%s RAW Images</source>
        <translation>%s RAW Images</translation>
    </message>
    <message>
        <source>Adobe DNG Images</source>
        <translation>Adobe DNG Images</translation>
    </message>
</context>
<context>
    <name>CullingQuestions</name>
    <message numerus="yes">
        <source>Move the %n rejected photo(s) of this folder to the trash?</source>
        <translation>
            <numerusform>Move the %n rejected photo of this folder to the trash?</numerusform>
            <numerusform>Move the %n rejected photos of this folder to the trash?</numerusform>
        </translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Move to Trash</translation>
    </message>
</context>
<context>
    <name>EditQuestions</name>
    <message>
        <source>%1 files</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>Keep the compressed data (no loss)</source>
        <translation>Keep the compressed data (no loss)</translation>
    </message>
    <message>
        <source>“%1” has changes that are not saved.</source>
        <translation>“%1” has changes that are not saved.</translation>
    </message>
    <message>
        <source>Kaydet</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Kaydetme</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>İptal</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>From now on, save changes without asking</source>
        <translation>From now on, save changes without asking</translation>
    </message>
    <message>
        <source>The sides of “%1” are not whole blocks of pixels, so its pixels cannot be turned without loss.</source>
        <translation>The sides of “%1” are not whole blocks of pixels, so its pixels cannot be turned without loss.</translation>
    </message>
    <message>
        <source>Turn by the Orientation Tag</source>
        <translation>Turn by the Orientation Tag</translation>
    </message>
    <message>
        <source>The orientation tag turns it without loss in every current viewer. Trimming drops %1 columns and %2 rows of pixels at the edges.</source>
        <translation>The orientation tag turns it without loss in every current viewer. Trimming drops %1 columns and %2 rows of pixels at the edges.</translation>
    </message>
    <message>
        <source>Trimming drops %1 columns and %2 rows of pixels at the edges.</source>
        <translation>Trimming drops %1 columns and %2 rows of pixels at the edges.</translation>
    </message>
    <message>
        <source>Trim the Edges</source>
        <translation>Trim the Edges</translation>
    </message>
    <message>
        <source>Move %1 to the trash?</source>
        <translation>Move %1 to the trash?</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Do not ask again</translation>
    </message>
    <message>
        <source>Delete %1 for good? It cannot be brought back.</source>
        <translation>Delete %1 for good? It cannot be brought back.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>Move to Folder</translation>
    </message>
    <message>
        <source>Copy to Folder</source>
        <translation>Copy to Folder</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>%1. New name:</source>
        <translation>%1. New name:</translation>
    </message>
    <message>
        <source>“%1” already exists in “%2”.</source>
        <translation>“%1” already exists in “%2”.</translation>
    </message>
    <message>
        <source>Replacing it moves the existing file to the trash.</source>
        <translation>Replacing it moves the existing file to the trash.</translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>Keep Both</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Save the picture as a new file instead?</source>
        <translation>Save the picture as a new file instead?</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>“%1” has no picture extension.</source>
        <translation>“%1” has no picture extension.</translation>
    </message>
    <message>
        <source>The file will no longer be shown as a picture.</source>
        <translation>The file will no longer be shown as a picture.</translation>
    </message>
    <message>
        <source>Which files of %1 to copy?</source>
        <translation>Which files of %1 to copy?</translation>
    </message>
    <message>
        <source>Which files of %1 to move?</source>
        <translation>Which files of %1 to move?</translation>
    </message>
    <message>
        <source>The photo is kept as a RAW file and a %1 file.</source>
        <translation>The photo is kept as a RAW file and a %1 file.</translation>
    </message>
    <message numerus="yes">
        <source>%n of them are kept as a RAW file and a %1 file.</source>
        <translation>
            <numerusform>%n of them is kept as a RAW file and a %1 file.</numerusform>
            <numerusform>%n of them are kept as a RAW file and a %1 file.</numerusform>
        </translation>
    </message>
    <message>
        <source>Her ikisi</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>Yalnızca RAW</source>
        <translation>RAW Only</translation>
    </message>
    <message>
        <source>Yalnızca %1</source>
        <translation>%1 Only</translation>
    </message>
    <message>
        <source>Save Options</source>
        <translation>Save Options</translation>
    </message>
</context>
<context>
    <name>ExportQuestions</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>Export %n Picture(s)</source>
        <translation>
            <numerusform>Export %n Picture</numerusform>
            <numerusform>Export %n Pictures</numerusform>
        </translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>{name}: the file&apos;s name, {n}: its number, {date}: the day it was taken</source>
        <translation>{name}: the file&apos;s name, {n}: its number, {date}: the day it was taken</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>Names:</source>
        <translation>Names:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>Preview:</translation>
    </message>
    <message>
        <source>Export to Folder</source>
        <translation>Export to Folder</translation>
    </message>
    <message numerus="yes">
        <source>Rename %n File(s)</source>
        <translation>
            <numerusform>Rename %n File</numerusform>
            <numerusform>Rename %n Files</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was cancelled.</source>
        <translation>%1 was cancelled.</translation>
    </message>
    <message>
        <source>Nothing was done yet.</source>
        <translation>Nothing was done yet.</translation>
    </message>
    <message>
        <source>What was done stays done:</source>
        <translation>What was done stays done:</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>Cannot read “%1”: %2</source>
        <translation>Cannot read “%1”: %2</translation>
    </message>
    <message>
        <source>Cannot copy “%1”: %2</source>
        <translation>Cannot copy “%1”: %2</translation>
    </message>
    <message>
        <source>Cannot move “%1”: %2</source>
        <translation>Cannot move “%1”: %2</translation>
    </message>
    <message>
        <source>“%1” was copied but cannot be removed: %2</source>
        <translation>“%1” was copied but cannot be removed: %2</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>the name is empty</translation>
    </message>
    <message>
        <source>a name cannot contain “/”</source>
        <translation>a name cannot contain “/”</translation>
    </message>
    <message>
        <source>a name cannot contain a null character</source>
        <translation>a name cannot contain a null character</translation>
    </message>
    <message>
        <source>“.” and “..” name folders, not files</source>
        <translation>“.” and “..” name folders, not files</translation>
    </message>
    <message>
        <source>the name is longer than the file system allows (%1 bytes in UTF-8, at most %2)</source>
        <translation>the name is longer than the file system allows (%1 bytes in UTF-8, at most %2)</translation>
    </message>
    <message>
        <source>Cannot move “%1” to the trash: %2</source>
        <translation>Cannot move “%1” to the trash: %2</translation>
    </message>
    <message>
        <source>the trash folder cannot be made</source>
        <translation>the trash folder cannot be made</translation>
    </message>
    <message>
        <source>Cannot restore “%1”: %2</source>
        <translation>Cannot restore “%1”: %2</translation>
    </message>
    <message>
        <source>Cannot delete “%1”: %2</source>
        <translation>Cannot delete “%1”: %2</translation>
    </message>
    <message>
        <source>Cannot rename “%1”: %2</source>
        <translation>Cannot rename “%1”: %2</translation>
    </message>
    <message>
        <source>“%1” already exists</source>
        <translation>“%1” already exists</translation>
    </message>
    <message>
        <source>Cannot write “%1”: %2</source>
        <translation>Cannot write “%1”: %2</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>the disk quota is used up</source>
        <translation>the disk quota is used up</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>the disk could not be read or written (input/output error)</source>
        <translation>the disk could not be read or written (input/output error)</translation>
    </message>
    <message>
        <source>the file no longer exists</source>
        <translation>the file no longer exists</translation>
    </message>
    <message>
        <source>the folder no longer exists</source>
        <translation>the folder no longer exists</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>the name already exists</source>
        <translation>the name already exists</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>Cannot write “%1”: the file was changed on disk since it was opened</source>
        <translation>Cannot write “%1”: the file was changed on disk since it was opened</translation>
    </message>
    <message>
        <source>the file is marked immutable</source>
        <translation>the file is marked immutable</translation>
    </message>
    <message>
        <source>the file may only be added to</source>
        <translation>the file may only be added to</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>the file belongs to another user, in a folder where only its owner may replace it</source>
        <translation>the file belongs to another user, in a folder where only its owner may replace it</translation>
    </message>
    <message>
        <source>two of its files would be named “%1”</source>
        <translation>two of its files would be named “%1”</translation>
    </message>
</context>
<context>
    <name>FormatEncoders</name>
    <message>
        <source>The picture could not be encoded as %1: %2</source>
        <translation>The picture could not be encoded as %1: %2</translation>
    </message>
    <message>
        <source>a side is longer than %1 pixels</source>
        <translation>a side is longer than %1 pixels</translation>
    </message>
    <message>
        <source>libwebp gave no data</source>
        <translation>libwebp gave no data</translation>
    </message>
    <message>
        <source>libwebp could not add the metadata</source>
        <translation>libwebp could not add the metadata</translation>
    </message>
    <message>
        <source>libjxl&apos;s error %1</source>
        <translation>libjxl&apos;s error %1</translation>
    </message>
</context>
<context>
    <name>JPEGMessages</name>
    <message>
        <source>Not a JPEG file: starts with 0x%1 0x%2</source>
        <translation>Not a JPEG file: starts with 0x%1 0x%2</translation>
    </message>
    <message>
        <source>Empty input file</source>
        <translation>Empty input file</translation>
    </message>
    <message>
        <source>Premature end of input file</source>
        <translation>Premature end of input file</translation>
    </message>
    <message>
        <source>Premature end of JPEG file</source>
        <translation>Premature end of JPEG file</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: %1 extraneous bytes before marker 0x%2</source>
        <translation>Corrupt JPEG data: %1 extraneous bytes before marker 0x%2</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: premature end of data segment</source>
        <translation>Corrupt JPEG data: premature end of data segment</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: bad Huffman code</source>
        <translation>Corrupt JPEG data: bad Huffman code</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: bad arithmetic code</source>
        <translation>Corrupt JPEG data: bad arithmetic code</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: found marker 0x%1 instead of RST%2</source>
        <translation>Corrupt JPEG data: found marker 0x%1 instead of RST%2</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: bad ICC marker</source>
        <translation>Corrupt JPEG data: bad ICC marker</translation>
    </message>
    <message>
        <source>Invalid SOS parameters for sequential JPEG</source>
        <translation>Invalid SOS parameters for sequential JPEG</translation>
    </message>
    <message>
        <source>Inconsistent progression sequence for component %1 coefficient %2</source>
        <translation>Inconsistent progression sequence for component %1 coefficient %2</translation>
    </message>
    <message>
        <source>Bogus marker length</source>
        <translation>Invalid marker length</translation>
    </message>
    <message>
        <source>Unsupported marker type 0x%1</source>
        <translation>Unsupported marker type 0x%1</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: two SOI markers</source>
        <translation>Invalid JPEG file structure: two SOI markers</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: two SOF markers</source>
        <translation>Invalid JPEG file structure: two SOF markers</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: SOS before SOF</source>
        <translation>Invalid JPEG file structure: SOS before SOF</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: missing SOS marker</source>
        <translation>Invalid JPEG file structure: missing SOS marker</translation>
    </message>
    <message>
        <source>JPEG datastream contains no image</source>
        <translation>JPEG datastream contains no image</translation>
    </message>
    <message>
        <source>Empty JPEG image (DNL not supported)</source>
        <translation>Empty JPEG image (DNL not supported)</translation>
    </message>
    <message>
        <source>Huffman table 0x%1 was not defined</source>
        <translation>Huffman table 0x%1 was not defined</translation>
    </message>
    <message>
        <source>Quantization table 0x%1 was not defined</source>
        <translation>Quantization table 0x%1 was not defined</translation>
    </message>
    <message>
        <source>Arithmetic table 0x%1 was not defined</source>
        <translation>Arithmetic table 0x%1 was not defined</translation>
    </message>
    <message>
        <source>Bogus Huffman table definition</source>
        <translation>Invalid Huffman table definition</translation>
    </message>
    <message>
        <source>Bogus DHT index %1</source>
        <translation>Invalid DHT index %1</translation>
    </message>
    <message>
        <source>Bogus DQT index %1</source>
        <translation>Invalid DQT index %1</translation>
    </message>
    <message>
        <source>Invalid component ID %1 in SOS</source>
        <translation>Invalid component ID %1 in SOS</translation>
    </message>
    <message>
        <source>Bogus sampling factors</source>
        <translation>Invalid sampling factors</translation>
    </message>
    <message>
        <source>Bogus JPEG colorspace</source>
        <translation>Invalid JPEG color space</translation>
    </message>
    <message>
        <source>Invalid progressive parameters Ss=%1 Se=%2 Ah=%3 Al=%4</source>
        <translation>Invalid progressive parameters Ss=%1 Se=%2 Ah=%3 Al=%4</translation>
    </message>
    <message>
        <source>Maximum supported image dimension is %1 pixels</source>
        <translation>Maximum supported image dimension is %1 pixels</translation>
    </message>
    <message>
        <source>Image too wide for this implementation</source>
        <translation>Image too wide for the JPEG library</translation>
    </message>
    <message>
        <source>Unsupported JPEG data precision %1</source>
        <translation>Unsupported JPEG data precision %1</translation>
    </message>
    <message>
        <source>Unsupported JPEG process: SOF type 0x%1</source>
        <translation>Unsupported JPEG process: SOF type 0x%1</translation>
    </message>
    <message>
        <source>Too many color components: %1, max %2</source>
        <translation>Too many color components: %1, max %2</translation>
    </message>
    <message>
        <source>Unsupported color conversion request</source>
        <translation>Unsupported color conversion request</translation>
    </message>
    <message>
        <source>Requested feature was omitted at compile time</source>
        <translation>The JPEG library was built without a feature this file needs</translation>
    </message>
    <message>
        <source>Insufficient memory (case %1)</source>
        <translation>Insufficient memory (case %1)</translation>
    </message>
    <message>
        <source>Backing store not supported</source>
        <translation>Picture too large for memory (backing store not supported)</translation>
    </message>
    <message>
        <source>Output file write error --- out of disk space?</source>
        <translation>Output file write error (out of disk space?)</translation>
    </message>
</context>
<context>
    <name>LosslessTransform</name>
    <message>
        <source>Not a JPEG picture that can be turned without loss: %1</source>
        <translation>Not a JPEG picture that can be turned without loss: %1</translation>
    </message>
    <message>
        <source>The JPEG picture could not be turned: %1</source>
        <translation>The JPEG picture could not be turned: %1</translation>
    </message>
    <message>
        <source>The EXIF block does not fit into the JPEG file.</source>
        <translation>The EXIF block does not fit into the JPEG file.</translation>
    </message>
    <message>
        <source>The picture is too small to be turned without loss.</source>
        <translation>The picture is too small to be turned without loss.</translation>
    </message>
    <message>
        <source>The colour profile does not fit into the JPEG file.</source>
        <translation>The colour profile does not fit into the JPEG file.</translation>
    </message>
    <message>
        <source>The crop keeps nothing of the picture.</source>
        <translation>The crop keeps nothing of the picture.</translation>
    </message>
</context>
<context>
    <name>Marks</name>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>another label</source>
        <translation>another label</translation>
    </message>
    <message>
        <source>rejected</source>
        <translation>rejected</translation>
    </message>
    <message>
        <source>picked</source>
        <translation>picked</translation>
    </message>
</context>
<context>
    <name>MarksFile</name>
    <message>
        <source>%1 cannot be removed.</source>
        <translation>%1 cannot be removed.</translation>
    </message>
</context>
<context>
    <name>Metadata</name>
    <message>
        <source>The metadata cannot be read: %1</source>
        <translation>The metadata cannot be read: %1</translation>
    </message>
    <message>
        <source>A metadata block of the file is too large to be read.</source>
        <translation>A metadata block of the file is too large to be read.</translation>
    </message>
    <message>
        <source>The XMP packet of the file is damaged.</source>
        <translation>The XMP packet of the file is damaged.</translation>
    </message>
    <message>
        <source>The file is too large for its metadata to be read.</source>
        <translation>The file is too large for its metadata to be read.</translation>
    </message>
    <message>
        <source>The file is of no format whose metadata can be read.</source>
        <translation>The file is of no format whose metadata can be read.</translation>
    </message>
    <message>
        <source>The XMP sidecar is too large to be read.</source>
        <translation>The XMP sidecar is too large to be read.</translation>
    </message>
    <message>
        <source>The XMP sidecar is damaged.</source>
        <translation>The XMP sidecar is damaged.</translation>
    </message>
    <message>
        <source>The rating, label or orientation is out of range.</source>
        <translation>The rating, label or orientation is out of range.</translation>
    </message>
    <message>
        <source>Metadata cannot be written into a file of this format.</source>
        <translation>Metadata cannot be written into a file of this format.</translation>
    </message>
    <message>
        <source>The EXIF block of the JPEG file is damaged.</source>
        <translation>The EXIF block of the JPEG file is damaged.</translation>
    </message>
    <message>
        <source>The metadata cannot be written into this file without changing more of it.</source>
        <translation>The metadata cannot be written into this file without changing more of it.</translation>
    </message>
    <message>
        <source>The boxes of the JPEG XL file are damaged.</source>
        <translation>The boxes of the JPEG XL file are damaged.</translation>
    </message>
    <message>
        <source>The XMP packet is too large.</source>
        <translation>The XMP packet is too large.</translation>
    </message>
    <message>
        <source>The XMP packet of this JPEG XL file cannot be rewritten in place.</source>
        <translation>The XMP packet of this JPEG XL file cannot be rewritten in place.</translation>
    </message>
    <message>
        <source>The orientation of a JPEG XL picture lies in its codestream.</source>
        <translation>The orientation of a JPEG XL picture lies in its codestream.</translation>
    </message>
</context>
<context>
    <name>MetadataSave</name>
    <message>
        <source>%1 is too large for its metadata to be changed.</source>
        <translation>%1 is too large for its metadata to be changed.</translation>
    </message>
</context>
<context>
    <name>NamePattern</name>
    <message>
        <source>The pattern is empty.</source>
        <translation>The pattern is empty.</translation>
    </message>
    <message>
        <source>A name cannot hold “/”.</source>
        <translation>A name cannot hold “/”.</translation>
    </message>
    <message>
        <source>“{%1}” is not a field; the fields are {name}, {n} and {date}.</source>
        <translation>“{%1}” is not a field; the fields are {name}, {n} and {date}.</translation>
    </message>
    <message>
        <source>“%1”: %2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <source>“%1” would be the name of two files.</source>
        <translation>“%1” would be the name of two files.</translation>
    </message>
</context>
<context>
    <name>Orientation</name>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Mirrored</source>
        <translation>Mirrored</translation>
    </message>
    <message>
        <source>Turned 180°</source>
        <translation>Turned 180°</translation>
    </message>
    <message>
        <source>Turned 180°, mirrored</source>
        <translation>Turned 180°, mirrored</translation>
    </message>
    <message>
        <source>Turned 90° clockwise, mirrored</source>
        <translation>Turned 90° clockwise, mirrored</translation>
    </message>
    <message>
        <source>Turned 90° clockwise</source>
        <translation>Turned 90° clockwise</translation>
    </message>
    <message>
        <source>Turned 90° counter-clockwise, mirrored</source>
        <translation>Turned 90° counter-clockwise, mirrored</translation>
    </message>
    <message>
        <source>Turned 90° counter-clockwise</source>
        <translation>Turned 90° counter-clockwise</translation>
    </message>
</context>
<context>
    <name>PictureEditor</name>
    <message>
        <source>Cannot save “%1”: the file was changed on disk since it was opened</source>
        <translation>Cannot save “%1”: the file was changed on disk since it was opened</translation>
    </message>
    <message>
        <source>A bitmap with transparent pixels cannot be saved in its own format; save it as PNG</source>
        <translation>A bitmap with transparent pixels cannot be saved in its own format; save it as PNG</translation>
    </message>
    <message>
        <source>“%1” cannot be turned in its own format</source>
        <translation>“%1” cannot be turned in its own format</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>Turn</translation>
    </message>
    <message>
        <source>Apply the EXIF orientation</source>
        <translation>Apply the EXIF orientation</translation>
    </message>
    <message>
        <source>The picture&apos;s sides are not whole blocks: it cannot be turned without trimming its edges</source>
        <translation>The picture&apos;s sides are not whole blocks: it cannot be turned without trimming its edges</translation>
    </message>
    <message>
        <source>“%1” cannot be saved in its own format</source>
        <translation>“%1” cannot be saved in its own format</translation>
    </message>
    <message>
        <source>Cannot read “%1”</source>
        <translation>Cannot read “%1”</translation>
    </message>
    <message>
        <source>The crop keeps nothing of the picture</source>
        <translation>The crop keeps nothing of the picture</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>The crop is not on the picture&apos;s blocks: it can only be saved as a new file</source>
        <translation>The crop is not on the picture&apos;s blocks: it can only be saved as a new file</translation>
    </message>
</context>
<context>
    <name>PictureExport</name>
    <message>
        <source>The picture of %1 × %2 pixels is too large to export.</source>
        <translation>The picture of %1 × %2 pixels is too large to export.</translation>
    </message>
    <message>
        <source>The picture has no pixels to export.</source>
        <translation>The picture has no pixels to export.</translation>
    </message>
</context>
<context>
    <name>PrintPicture</name>
    <message>
        <source>Fit to page</source>
        <translation>Fit to page</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Top left</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>Centred</source>
        <translation>Centred</translation>
    </message>
    <message>
        <source>Copies:</source>
        <translation>Copies:</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
</context>
<context>
    <name>Printer</name>
    <message>
        <source>The print job could not be started</source>
        <translation>The print job could not be started</translation>
    </message>
</context>
<context>
    <name>QShortcut</name>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>PgUp</source>
        <translation>Page Up</translation>
    </message>
    <message>
        <source>PgDown</source>
        <translation>Page Down</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>it is a named pipe, not a file</source>
        <translation>it is a named pipe, not a file</translation>
    </message>
    <message>
        <source>it is a socket, not a file</source>
        <translation>it is a socket, not a file</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>it is a device, not a file</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
</context>
<context>
    <name>Resize</name>
    <message>
        <source>The size to export at must be at least one pixel.</source>
        <translation>The size to export at must be at least one pixel.</translation>
    </message>
    <message>
        <source>A picture of %1 x %2 pixels is too large to export.</source>
        <translation>A picture of %1 x %2 pixels is too large to export.</translation>
    </message>
</context>
<context>
    <name>SaveAs</name>
    <message>
        <source>The picture could not be encoded: %1</source>
        <translation>The picture could not be encoded: %1</translation>
    </message>
    <message>
        <source>There is no picture to save</source>
        <translation>There is no picture to save</translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg *.jpeg)</source>
        <translation>JPEG Image File (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>PNG Image File (*.png)</source>
        <translation>PNG Image File (*.png)</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>WebP Image File (*.webp)</source>
        <translation>WebP Image File (*.webp)</translation>
    </message>
    <message>
        <source>AVIF Image File (*.avif)</source>
        <translation>AVIF Image File (*.avif)</translation>
    </message>
    <message>
        <source>JPEG XL Image File (*.jxl)</source>
        <translation>JPEG XL Image File (*.jxl)</translation>
    </message>
    <message>
        <source>TIFF Image File (*.tif *.tiff)</source>
        <translation>TIFF Image File (*.tif *.tiff)</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>A picture viewer. Free software under the &lt;a href=&quot;https://www.gnu.org/licenses/old-licenses/gpl-2.0.html&quot;&gt;GNU General Public License, version 2 or later&lt;/a&gt;.</source>
        <translation>A picture viewer. Free software under the &lt;a href=&quot;https://www.gnu.org/licenses/old-licenses/gpl-2.0.html&quot;&gt;GNU General Public License, version 2 or later&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Built on these libraries:</source>
        <translation>Built on these libraries:</translation>
    </message>
</context>
<context>
    <name>TApplicationChooser</name>
    <message>
        <source>Open With</source>
        <translation>Open With</translation>
    </message>
    <message>
        <source>Open %1 with:</source>
        <translation>Open %1 with:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>For this type of file</source>
        <translation>For this type of file</translation>
    </message>
    <message>
        <source>Other applications</source>
        <translation>Other applications</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>TBrowseController</name>
    <message>
        <source>Sıra&amp;la</source>
        <translation>Sort &amp;By</translation>
    </message>
    <message>
        <source>&amp;Küçük Resimler</source>
        <translation>&amp;Thumbnails</translation>
    </message>
    <message>
        <source>Küçük Resim Ş&amp;eridi</source>
        <translation>Thumbnail &amp;Strip</translation>
    </message>
    <message>
        <source>&amp;Ada Göre</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>&amp;Çekim Tarihine Göre</source>
        <translation>&amp;Date Taken</translation>
    </message>
    <message>
        <source>&amp;Değişiklik Tarihine Göre</source>
        <translation>&amp;Modification Date</translation>
    </message>
    <message>
        <source>&amp;Boyuta Göre</source>
        <translation>&amp;Size</translation>
    </message>
    <message>
        <source>&amp;Azalan</source>
        <translation>D&amp;escending</translation>
    </message>
    <message numerus="yes">
        <source>%n files selected</source>
        <translation>
            <numerusform>%n file selected</numerusform>
            <numerusform>%n files selected</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot open %1: permission denied</source>
        <translation>Cannot open %1: permission denied</translation>
    </message>
    <message>
        <source>Cannot open %1: no such file or folder</source>
        <translation>Cannot open %1: no such file or folder</translation>
    </message>
    <message>
        <source>Alt &amp;Klasörlerle</source>
        <translation>With Sub&amp;folders</translation>
    </message>
    <message numerus="yes">
        <source>Listing… %n files</source>
        <translation>
            <numerusform>Listing… %n file</numerusform>
            <numerusform>Listing… %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Listing stopped: %n files listed</source>
        <translation>
            <numerusform>Listing stopped: %n file listed</numerusform>
            <numerusform>Listing stopped: %n files listed</numerusform>
        </translation>
    </message>
    <message>
        <source>RAW+JPEG &amp;Birlikte</source>
        <translation>RAW+&amp;JPEG as One Photo</translation>
    </message>
    <message>
        <source>RA&amp;W/JPEG Değiştir</source>
        <translation>S&amp;witch RAW/JPEG</translation>
    </message>
    <message>
        <source>&amp;Yıldıza Göre</source>
        <translation>&amp;Rating</translation>
    </message>
</context>
<context>
    <name>TCompareCommands</name>
    <message>
        <source>Karş&amp;ılaştırma</source>
        <translation>Comparison &amp;Views</translation>
    </message>
    <message>
        <source>Kar&amp;şılaştır</source>
        <translation>Co&amp;mpare</translation>
    </message>
    <message>
        <source>&amp;Sonraki Görünüm</source>
        <translation>&amp;Next View</translation>
    </message>
    <message>
        <source>Ö&amp;nceki Görünüm</source>
        <translation>&amp;Previous View</translation>
    </message>
    <message>
        <source>&amp;Tümü Gerçek Boyutta</source>
        <translation>&amp;All at Actual Size</translation>
    </message>
    <message>
        <source>Aynı &amp;Boyutta</source>
        <translation>Same &amp;Size</translation>
    </message>
    <message>
        <source>Aynı Ö&amp;lçekte</source>
        <translation>Same S&amp;cale</translation>
    </message>
</context>
<context>
    <name>TComparePane</name>
    <message>
        <source>Rejected</source>
        <translation>Rejected</translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
</context>
<context>
    <name>TCropBar</name>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>width</source>
        <translation>width</translation>
    </message>
    <message>
        <source>height</source>
        <translation>height</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>The picture&apos;s own</source>
        <translation>The picture&apos;s own</translation>
    </message>
    <message>
        <source>Aspect</source>
        <translation>Aspect</translation>
    </message>
    <message>
        <source>Turned</source>
        <translation>Turned</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>The left and top edges lie on the JPEG&apos;s blocks, so that no pixel is encoded anew</source>
        <translation>The left and top edges lie on the JPEG&apos;s blocks, so that no pixel is encoded anew</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TCropCommands</name>
    <message>
        <source>K&amp;ırp</source>
        <translation>&amp;Crop</translation>
    </message>
</context>
<context>
    <name>TCullingCommands</name>
    <message>
        <source>Culling</source>
        <translation>Culling</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>Rejected</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Rating</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>Picked</source>
        <translation>Picked</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>The marks of the folder are still being read; try again in a moment.</source>
        <translation>The marks of the folder are still being read; try again in a moment.</translation>
    </message>
    <message>
        <source>No photo of the folder is rejected</source>
        <translation>No photo of the folder is rejected</translation>
    </message>
    <message>
        <source>De&amp;recelendir</source>
        <translation>&amp;Rate</translation>
    </message>
    <message>
        <source>Yan &amp;Dosya Adı</source>
        <translation>&amp;Sidecar Name</translation>
    </message>
    <message>
        <source>&amp;0 Yıldız</source>
        <translation>&amp;0 Stars</translation>
    </message>
    <message>
        <source>&amp;1 Yıldız</source>
        <translation>&amp;1 Star</translation>
    </message>
    <message>
        <source>&amp;2 Yıldız</source>
        <translation>&amp;2 Stars</translation>
    </message>
    <message>
        <source>&amp;3 Yıldız</source>
        <translation>&amp;3 Stars</translation>
    </message>
    <message>
        <source>&amp;4 Yıldız</source>
        <translation>&amp;4 Stars</translation>
    </message>
    <message>
        <source>&amp;5 Yıldız</source>
        <translation>&amp;5 Stars</translation>
    </message>
    <message>
        <source>Kırmı&amp;zı</source>
        <translation>Re&amp;d</translation>
    </message>
    <message>
        <source>S&amp;arı</source>
        <translation>&amp;Yellow</translation>
    </message>
    <message>
        <source>&amp;Yeşil</source>
        <translation>&amp;Green</translation>
    </message>
    <message>
        <source>&amp;Mavi</source>
        <translation>&amp;Blue</translation>
    </message>
    <message>
        <source>M&amp;or</source>
        <translation>&amp;Purple</translation>
    </message>
    <message>
        <source>&amp;Etiketsiz</source>
        <translation>&amp;No Label</translation>
    </message>
    <message>
        <source>&amp;Seç</source>
        <translation>Pic&amp;k</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Pick</translation>
    </message>
    <message>
        <source>&amp;Reddet</source>
        <translation>Re&amp;ject</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>Derecelendirince Sonrakine &amp;Geç</source>
        <translation>Next Photo &amp;After Marking</translation>
    </message>
    <message>
        <source>Dosyanın &amp;İçine Yaz</source>
        <translation>Write &amp;Into the File</translation>
    </message>
    <message>
        <source>Marks go into JPEG, PNG, TIFF, WebP and JPEG XL files themselves; other files take a sidecar</source>
        <translation>Marks go into JPEG, PNG, TIFF, WebP and JPEG XL files themselves; other files take a sidecar</translation>
    </message>
    <message>
        <source>&amp;ad.xmp</source>
        <translation>&amp;name.xmp</translation>
    </message>
    <message>
        <source>ad.&amp;uzantı.xmp</source>
        <translation>name.&amp;ext.xmp</translation>
    </message>
    <message>
        <source>Reddedilenleri Çöpe &amp;Taşı</source>
        <translation>Move Rejected to &amp;Trash</translation>
    </message>
</context>
<context>
    <name>TDecoderPool</name>
    <message>
        <source>The picture could not be decoded safely: %1</source>
        <translation>The picture could not be decoded safely: %1</translation>
    </message>
    <message>
        <source>no decoder could be started</source>
        <translation>no decoder could be started</translation>
    </message>
    <message>
        <source>no decoder is running</source>
        <translation>no decoder is running</translation>
    </message>
    <message>
        <source>the decoder sent a reply that is not valid</source>
        <translation>the decoder sent a reply that is not valid</translation>
    </message>
    <message>
        <source>The decoder gave the drawing no size</source>
        <translation>The decoder gave the drawing no size</translation>
    </message>
    <message>
        <source>the decoder used up its processor time</source>
        <translation>the decoder used up its processor time</translation>
    </message>
    <message>
        <source>the decoder crashed (signal %1, %2)</source>
        <translation>the decoder crashed (signal %1, %2)</translation>
    </message>
    <message>
        <source>the decoder ended unexpectedly (exit code %1)</source>
        <translation>the decoder ended unexpectedly (exit code %1)</translation>
    </message>
    <message>
        <source>the decoder ended unexpectedly</source>
        <translation>the decoder ended unexpectedly</translation>
    </message>
    <message>
        <source>the decoder did not start within %1 seconds</source>
        <translation>the decoder did not start within %1 seconds</translation>
    </message>
    <message>
        <source>the decoder did not finish within %1 seconds</source>
        <translation>the decoder did not finish within %1 seconds</translation>
    </message>
</context>
<context>
    <name>TDesktopCommands</name>
    <message>
        <source>&amp;Birlikte Aç</source>
        <translation>Open &amp;With</translation>
    </message>
    <message>
        <source>&amp;Diğer Uygulama...</source>
        <translation>&amp;Other Application...</translation>
    </message>
    <message>
        <source>Klasörde G&amp;öster</source>
        <translation>Show in &amp;Folder</translation>
    </message>
    <message>
        <source>&amp;Masaüstü Arka Planı Yap</source>
        <translation>Set as Desktop &amp;Background</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder could not be shown: %1</source>
        <translation>The folder could not be shown: %1</translation>
    </message>
    <message>
        <source>%1 is the desktop background now</source>
        <translation>%1 is the desktop background now</translation>
    </message>
    <message>
        <source>The desktop background could not be set: %1</source>
        <translation>The desktop background could not be set: %1</translation>
    </message>
</context>
<context>
    <name>TDetails</name>
    <message>
        <source>Baseline</source>
        <translation>Baseline</translation>
    </message>
    <message>
        <source>Extended sequential</source>
        <translation>Extended sequential</translation>
    </message>
    <message>
        <source>Progressive</source>
        <translation>Progressive</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>%1, hierarchical</source>
        <translation>%1, hierarchical</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Normal program</source>
        <translation>Normal program</translation>
    </message>
    <message>
        <source>Aperture priority</source>
        <translation>Aperture priority</translation>
    </message>
    <message>
        <source>Shutter priority</source>
        <translation>Shutter priority</translation>
    </message>
    <message>
        <source>Creative program</source>
        <translation>Creative program</translation>
    </message>
    <message>
        <source>Action program</source>
        <translation>Action program</translation>
    </message>
    <message>
        <source>Portrait mode</source>
        <translation>Portrait mode</translation>
    </message>
    <message>
        <source>Landscape mode</source>
        <translation>Landscape mode</translation>
    </message>
    <message>
        <source>No flash function</source>
        <translation>No flash function</translation>
    </message>
    <message>
        <source>Fired</source>
        <translation>Fired</translation>
    </message>
    <message>
        <source>Did not fire</source>
        <translation>Did not fire</translation>
    </message>
    <message>
        <source>%1 × %2 dpi</source>
        <translation>%1 × %2 dpi</translation>
    </message>
    <message>
        <source>%1 × %2 dots per cm</source>
        <translation>%1 × %2 dots per cm</translation>
    </message>
    <message>
        <source>%1:%2 (aspect ratio only)</source>
        <translation>%1:%2 (aspect ratio only)</translation>
    </message>
    <message>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>Coding</source>
        <translation>Coding</translation>
    </message>
    <message>
        <source>Entropy coding</source>
        <translation>Entropy coding</translation>
    </message>
    <message>
        <source>Arithmetic</source>
        <translation>Arithmetic</translation>
    </message>
    <message>
        <source>Huffman</source>
        <translation>Huffman</translation>
    </message>
    <message>
        <source>Components</source>
        <translation>Components</translation>
    </message>
    <message>
        <source>Subsampling</source>
        <translation>Subsampling</translation>
    </message>
    <message>
        <source>Precision</source>
        <translation>Precision</translation>
    </message>
    <message>
        <source>%1 bits</source>
        <translation>%1 bits</translation>
    </message>
    <message>
        <source>Scans</source>
        <translation>Scans</translation>
    </message>
    <message>
        <source>Restart interval</source>
        <translation>Restart interval</translation>
    </message>
    <message>
        <source>%1 MCUs</source>
        <translation>%1 MCUs</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Quality (estimate)</source>
        <translation>Quality (estimate)</translation>
    </message>
    <message>
        <source>JFIF density</source>
        <translation>JFIF density</translation>
    </message>
    <message>
        <source>End of image</source>
        <translation>End of image</translation>
    </message>
    <message>
        <source>Missing: the file ends early</source>
        <translation>Missing: the file ends early</translation>
    </message>
    <message>
        <source>EXIF</source>
        <translation>EXIF</translation>
    </message>
    <message>
        <source>Camera make</source>
        <translation>Camera make</translation>
    </message>
    <message>
        <source>Camera model</source>
        <translation>Camera model</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Lens</translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation>Exposure time</translation>
    </message>
    <message>
        <source>F-number</source>
        <translation>F-number</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>Focal length</translation>
    </message>
    <message>
        <source>%1 mm</source>
        <translation>%1 mm</translation>
    </message>
    <message>
        <source>Focal length (35 mm)</source>
        <translation>Focal length (35 mm)</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>Exposure program</source>
        <translation>Exposure program</translation>
    </message>
    <message>
        <source>Exposure bias</source>
        <translation>Exposure bias</translation>
    </message>
    <message>
        <source>%1 EV</source>
        <translation>%1 EV</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>White balance</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>Date taken</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>User comment</source>
        <translation>User comment</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>Decoded</source>
        <translation>Decoded</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>Colour profile</source>
        <translation>Colour profile</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Embedded texts</source>
        <translation>Embedded texts</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>1/%1 s</source>
        <translation>1/%1 s</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>, %1 m</source>
        <translation>, %1 m</translation>
    </message>
    <message>
        <source>Camera RAW</source>
        <translation>Camera RAW</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Developed</source>
        <translation>Developed</translation>
    </message>
    <message>
        <source>Bit depth</source>
        <translation>Bit depth</translation>
    </message>
    <message>
        <source>Embedded preview</source>
        <translation>Embedded preview</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
</context>
<context>
    <name>TDetailsCommands</name>
    <message>
        <source>Ö&amp;zellikler</source>
        <translation>&amp;Details</translation>
    </message>
</context>
<context>
    <name>TDetailsPanel</name>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Logarithmic</source>
        <translation>Logarithmic</translation>
    </message>
</context>
<context>
    <name>TEditCommands</name>
    <message>
        <source>&amp;Geri Al</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Sağa Döndür</source>
        <translation>&amp;Rotate Right</translation>
    </message>
    <message>
        <source>S&amp;ola Döndür</source>
        <translation>Rotate &amp;Left</translation>
    </message>
    <message>
        <source>&amp;Yatay Çevir</source>
        <translation>Flip &amp;Horizontally</translation>
    </message>
    <message>
        <source>&amp;Dikey Çevir</source>
        <translation>Flip &amp;Vertically</translation>
    </message>
    <message>
        <source>&amp;EXIF Yönünü Uygula</source>
        <translation>Apply &amp;EXIF Orientation</translation>
    </message>
    <message>
        <source>&amp;Kaydet</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>&amp;Farklı Kaydet...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>Değişiklikleri Sor&amp;madan Kaydet</source>
        <translation>Save Changes &amp;Without Asking</translation>
    </message>
    <message>
        <source>Ko&amp;pyala</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Yolu Kopya&amp;la</source>
        <translation>Copy Pat&amp;h</translation>
    </message>
    <message>
        <source>Yapış&amp;tır</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Yeniden Adla&amp;ndır...</source>
        <translation>Re&amp;name...</translation>
    </message>
    <message>
        <source>Klasö&amp;re Kopyala...</source>
        <translation>Copy to &amp;Folder...</translation>
    </message>
    <message>
        <source>Klasöre Ta&amp;şı...</source>
        <translation>&amp;Move to Folder...</translation>
    </message>
    <message>
        <source>Çöpe T&amp;aşı</source>
        <translation>Move to &amp;Trash</translation>
    </message>
    <message>
        <source>Kalıcı Olarak S&amp;il</source>
        <translation>&amp;Delete for Good</translation>
    </message>
    <message>
        <source>&amp;Çöpe Taşımayı Onayla</source>
        <translation>C&amp;onfirm Moving to Trash</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>Turn</translation>
    </message>
    <message numerus="yes">
        <source>Turned %n file(s)</source>
        <translation>
            <numerusform>Turned %n file</numerusform>
            <numerusform>Turned %n files</numerusform>
        </translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Saved %1</translation>
    </message>
    <message>
        <source>Pasted picture</source>
        <translation>Pasted picture</translation>
    </message>
    <message>
        <source>The clipboard holds no picture</source>
        <translation>The clipboard holds no picture</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Renamed %1 to %2</source>
        <translation>Renamed %1 to %2</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>Move to Folder</translation>
    </message>
    <message>
        <source>Copy to Folder</source>
        <translation>Copy to Folder</translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to %1</source>
        <translation>
            <numerusform>Moved %n file to %1</numerusform>
            <numerusform>Moved %n files to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n file(s) to %1</source>
        <translation>
            <numerusform>Copied %n file to %1</numerusform>
            <numerusform>Copied %n files to %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Move to Trash</translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to the trash</source>
        <translation>
            <numerusform>Moved %n file to the trash</numerusform>
            <numerusform>Moved %n files to the trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Deleted %n file(s)</source>
        <translation>
            <numerusform>Deleted %n file</numerusform>
            <numerusform>Deleted %n files</numerusform>
        </translation>
    </message>
    <message>
        <source>Dü&amp;zen</source>
        <translation>&amp;Edit</translation>
    </message>
</context>
<context>
    <name>TExportCommands</name>
    <message>
        <source>D&amp;ışa Aktar...</source>
        <translation>&amp;Export...</translation>
    </message>
    <message>
        <source>Topl&amp;u Yeniden Adlandır...</source>
        <translation>Rena&amp;me Files...</translation>
    </message>
    <message>
        <source>The folder “%1” cannot be made.</source>
        <translation>The folder “%1” cannot be made.</translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation>Exporting</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n file(s) to %1</source>
        <translation>
            <numerusform>Exported %n file to %1</numerusform>
            <numerusform>Exported %n files to %1</numerusform>
        </translation>
    </message>
    <message>
        <source>The export</source>
        <translation>The export</translation>
    </message>
    <message>
        <source>Renaming</source>
        <translation>Renaming</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message numerus="yes">
        <source>Renamed %n file(s)</source>
        <translation>
            <numerusform>Renamed %n file</numerusform>
            <numerusform>Renamed %n files</numerusform>
        </translation>
    </message>
    <message>
        <source>The renaming</source>
        <translation>The renaming</translation>
    </message>
</context>
<context>
    <name>TFileListBox</name>
    <message>
        <source>Only the first %1 files of %2 are listed: a listing holds at most %3 files in %4 folders</source>
        <translation>Only the first %1 files of %2 are listed: a listing holds at most %3 files in %4 folders</translation>
    </message>
</context>
<context>
    <name>TFilterBar</name>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Picks only</source>
        <translation>Picks only</translation>
    </message>
    <message>
        <source>Any rating</source>
        <translation>Any rating</translation>
    </message>
    <message>
        <source>%1 or more</source>
        <translation>%1 or more</translation>
    </message>
    <message>
        <source>Any label</source>
        <translation>Any label</translation>
    </message>
    <message>
        <source>No label</source>
        <translation>No label</translation>
    </message>
    <message>
        <source>Rejects shown</source>
        <translation>Rejects shown</translation>
    </message>
    <message>
        <source>Rejects hidden</source>
        <translation>Rejects hidden</translation>
    </message>
    <message>
        <source>Rejects only</source>
        <translation>Rejects only</translation>
    </message>
    <message>
        <source>Name contains</source>
        <translation>Name contains</translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
<context>
    <name>TFilterCommands</name>
    <message>
        <source>Süzgeç &amp;Çubuğu</source>
        <translation>&amp;Filter Bar</translation>
    </message>
    <message>
        <source>Süzgeci &amp;Boşalt</source>
        <translation>&amp;Clear Filter</translation>
    </message>
</context>
<context>
    <name>TFolderKeys</name>
    <message>
        <source>The folder of Shift+%1 is not there: %2</source>
        <translation>The folder of Shift+%1 is not there: %2</translation>
    </message>
    <message>
        <source>&amp;Klasör Tuşları</source>
        <translation>F&amp;older Keys</translation>
    </message>
    <message>
        <source>Klasörleri &amp;Ata...</source>
        <translation>&amp;Assign Folders...</translation>
    </message>
    <message>
        <source>Kopyalamak Yerine &amp;Taşı</source>
        <translation>&amp;Move Instead of Copying</translation>
    </message>
    <message>
        <source>Klasör &amp;%1</source>
        <translation>Folder &amp;%1</translation>
    </message>
</context>
<context>
    <name>TFolderKeysDialog</name>
    <message>
        <source>Folder Keys</source>
        <translation>Folder Keys</translation>
    </message>
    <message>
        <source>The key copies or moves the photo shown, or those selected, into its folder.</source>
        <translation>The key copies or moves the photo shown, or those selected, into its folder.</translation>
    </message>
    <message>
        <source>No folder</source>
        <translation>No folder</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Folder of Shift+%1</source>
        <translation>Folder of Shift+%1</translation>
    </message>
</context>
<context>
    <name>TFolderReader</name>
    <message>
        <source>Cannot read the folder %1: %2</source>
        <translation>Cannot read the folder %1: %2</translation>
    </message>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>Cannot open the folder %1: %2</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>24 bit</source>
        <translation>24 bit</translation>
    </message>
    <message>
        <source>8 bit</source>
        <translation>8 bit</translation>
    </message>
    <message>
        <source>Pixel Format</source>
        <translation>Pixel Format</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>Color space</source>
        <translation>Color space</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>Progressive JPEG</source>
        <translation>Progressive JPEG</translation>
    </message>
    <message>
        <source>Incremental Display</source>
        <translation>Incremental Display</translation>
    </message>
    <message>
        <source>&amp;Dosya</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Aç...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>&amp;Yazdır</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Yazıcı &amp;Ayarları</source>
        <translation>Printer &amp;Setup</translation>
    </message>
    <message>
        <source>Çı&amp;kış</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
</context>
<context>
    <name>THelpCommands</name>
    <message>
        <source>&amp;Yardım</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Klavye Kısayolları</source>
        <translation>&amp;Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>&amp;Hakkında</source>
        <translation>&amp;About</translation>
    </message>
</context>
<context>
    <name>TPrintCommands</name>
    <message>
        <source>Baskı Ö&amp;nizleme</source>
        <translation>Print Pre&amp;view</translation>
    </message>
</context>
<context>
    <name>TSaveOptionsWidget</name>
    <message>
        <source>Lossless</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>Progressive</source>
        <translation>Progressive</translation>
    </message>
    <message>
        <source>Full colour resolution (4:4:4)</source>
        <translation>Full colour resolution (4:4:4)</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Keep the aspect</source>
        <translation>Keep the aspect</translation>
    </message>
    <message>
        <source>Keep the EXIF data</source>
        <translation>Keep the EXIF data</translation>
    </message>
    <message>
        <source>Remove the location</source>
        <translation>Remove the location</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source>The picture&apos;s own size</source>
        <translation>The picture&apos;s own size</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Long edge</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Percentage</translation>
    </message>
    <message>
        <source>Width × height</source>
        <translation>Width × height</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Long edge:</source>
        <translation>Long edge:</translation>
    </message>
    <message>
        <source>Percentage:</source>
        <translation>Percentage:</translation>
    </message>
    <message>
        <source>Width × height:</source>
        <translation>Width × height:</translation>
    </message>
</context>
<context>
    <name>TShortcutsWindow</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>TShownPicture</name>
    <message>
        <source>Damaged file: %1</source>
        <translation>Damaged file: %1</translation>
    </message>
    <message>
        <source>The metafile draws nothing: every record was skipped</source>
        <translation>The metafile draws nothing: every record was skipped</translation>
    </message>
    <message numerus="yes">
        <source>The drawing refers to %n thing(s) outside its file, which are not drawn</source>
        <translation>
            <numerusform>The drawing refers to %n thing outside its file, which is not drawn</numerusform>
            <numerusform>The drawing refers to %n things outside its file, which are not drawn</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TSlideshowControl</name>
    <message>
        <source>The file cannot be read</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>Skipped by the slideshow: %1</source>
        <translation>Skipped by the slideshow: %1</translation>
    </message>
    <message>
        <source>Slayt Se&amp;çenekleri</source>
        <translation>Slid&amp;eshow Options</translation>
    </message>
    <message>
        <source>&amp;Aralık</source>
        <translation>&amp;Interval</translation>
    </message>
    <message>
        <source>Slayt G&amp;österisi</source>
        <translation>Slides&amp;how</translation>
    </message>
    <message>
        <source>%1 saniye</source>
        <translation>%1 sec</translation>
    </message>
    <message>
        <source>&amp;Döngü</source>
        <translation>&amp;Loop</translation>
    </message>
    <message>
        <source>&amp;Karıştır</source>
        <translation>&amp;Shuffle</translation>
    </message>
</context>
<context>
    <name>TStatusLine</name>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>%1 (decoded %2)</source>
        <translation>%1 (decoded %2)</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>%1 (not saved)</source>
        <translation>%1 (not saved)</translation>
    </message>
    <message>
        <source>page %1 / %2</source>
        <translation>page %1 / %2</translation>
    </message>
    <message>
        <source>frame %1 / %2</source>
        <translation>frame %1 / %2</translation>
    </message>
    <message>
        <source>Decoding cancelled</source>
        <translation>Decoding cancelled</translation>
    </message>
    <message>
        <source>%p%</source>
        <translation>%p%</translation>
    </message>
    <message>
        <source>One photo with %1</source>
        <translation>One photo with %1</translation>
    </message>
    <message>
        <source>%1 (embedded preview %2)</source>
        <translation>%1 (embedded preview %2)</translation>
    </message>
</context>
<context>
    <name>TThumbnailService</name>
    <message>
        <source>The file cannot be read</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>The file holds no picture that can be shown</source>
        <translation>The file holds no picture that can be shown</translation>
    </message>
</context>
<context>
    <name>TValueLabel</name>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>Copy All</translation>
    </message>
</context>
<context>
    <name>TViewCommands</name>
    <message>
        <source>&amp;Görünüm</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Sayda&amp;mlık Arka Planı</source>
        <translation>Transparency Bac&amp;kground</translation>
    </message>
    <message>
        <source>&amp;Pencereye Sığdır</source>
        <translation>&amp;Fit to Window</translation>
    </message>
    <message>
        <source>&amp;Gerçek Boyut</source>
        <translation>&amp;Actual Size</translation>
    </message>
    <message>
        <source>&amp;Yakınlaştır</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>&amp;Uzaklaştır</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>&amp;Tam Ekran</source>
        <translation>F&amp;ull Screen</translation>
    </message>
    <message>
        <source>&amp;Sonraki Resim</source>
        <translation>&amp;Next Picture</translation>
    </message>
    <message>
        <source>Ö&amp;nceki Resim</source>
        <translation>&amp;Previous Picture</translation>
    </message>
    <message>
        <source>Sonraki Say&amp;fa</source>
        <translation>Next Pa&amp;ge</translation>
    </message>
    <message>
        <source>Ön&amp;ceki Sayfa</source>
        <translation>Previous Pag&amp;e</translation>
    </message>
    <message>
        <source>&amp;Oynat/Duraklat</source>
        <translation>Pla&amp;y/Pause</translation>
    </message>
    <message>
        <source>EXIF Yönüne Göre &amp;Döndür</source>
        <translation>&amp;Rotate by EXIF Orientation</translation>
    </message>
    <message>
        <source>&amp;Renk Yönetimi</source>
        <translation>&amp;Colour Management</translation>
    </message>
    <message>
        <source>İpt&amp;al</source>
        <translation>Cance&amp;l</translation>
    </message>
    <message>
        <source>&amp;Dama Tahtası</source>
        <translation>&amp;Checkerboard</translation>
    </message>
    <message>
        <source>&amp;Siyah</source>
        <translation>&amp;Black</translation>
    </message>
    <message>
        <source>&amp;Beyaz</source>
        <translation>&amp;White</translation>
    </message>
    <message>
        <source>&amp;Ham Görüntüyü Geliştir</source>
        <translation>&amp;Develop Raw Image</translation>
    </message>
    <message>
        <source>Ham Görüntüleri Her Zaman Gel&amp;iştir</source>
        <translation>Always Develop Ra&amp;w Images</translation>
    </message>
</context>
<context>
    <name>ThumbnailMaker</name>
    <message>
        <source>The picture is too large for a thumbnail: its %1 × %2 pixels need %3 MiB to decode, more than the %4 MiB a thumbnail may take</source>
        <translation>The picture is too large for a thumbnail: its %1 × %2 pixels need %3 MiB to decode, more than the %4 MiB a thumbnail may take</translation>
    </message>
</context>
<context>
    <name>ThumbnailerCommandLine</name>
    <message>
        <source>Usage: %1 -s SIZE INPUT OUTPUT</source>
        <translation>Usage: %1 -s SIZE INPUT OUTPUT</translation>
    </message>
    <message>
        <source>Makes the thumbnail of a picture file (JPEG, BMP, ICO, EMF or WMF) as a PNG, for the desktop&apos;s file managers.</source>
        <translation>Makes the thumbnail of a picture file (JPEG, BMP, ICO, EMF or WMF) as a PNG, for the desktop&apos;s file managers.</translation>
    </message>
    <message>
        <source>The thumbnail&apos;s longer side at most, in pixels.</source>
        <translation>The thumbnail&apos;s longer side at most, in pixels.</translation>
    </message>
    <message>
        <source>The picture file: a path or a file:// URI.</source>
        <translation>The picture file: a path or a file:// URI.</translation>
    </message>
    <message>
        <source>The PNG file to write.</source>
        <translation>The PNG file to write.</translation>
    </message>
    <message>
        <source>An input and an output file are needed.</source>
        <translation>An input and an output file are needed.</translation>
    </message>
    <message>
        <source>The size (-s SIZE) must be a positive number of pixels.</source>
        <translation>The size (-s SIZE) must be a positive number of pixels.</translation>
    </message>
</context>
<context>
    <name>Wallpaper</name>
    <message>
        <source>The desktop&apos;s background settings (%1) are not installed</source>
        <translation>The desktop&apos;s background settings (%1) are not installed</translation>
    </message>
    <message>
        <source>The desktop&apos;s background setting %1 cannot be changed</source>
        <translation>The desktop&apos;s background setting %1 cannot be changed</translation>
    </message>
    <message>
        <source>The desktop refused the picture</source>
        <translation>The desktop refused the picture</translation>
    </message>
    <message>
        <source>No desktop portal sets the background here, and the program does not know how this desktop (%1) keeps it</source>
        <translation>No desktop portal sets the background here, and the program does not know how this desktop (%1) keeps it</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>The Xfce desktop keeps no background picture to change</source>
        <translation>The Xfce desktop keeps no background picture to change</translation>
    </message>
</context>
<context>
    <name>jconsts</name>
    <message>
        <source>JPEG error #%d</source>
        <translation>JPEG error #%d</translation>
    </message>
    <message>
        <source>Cannot change the size of a JPEG image</source>
        <translation>Cannot change the size of a JPEG image</translation>
    </message>
    <message>
        <source>JPEG Image File</source>
        <translation>JPEG Image File</translation>
    </message>
</context>
</TS>
