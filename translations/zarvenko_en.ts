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
</context>
<context>
    <name>Printer</name>
    <message>
        <source>The print job could not be started</source>
        <translation>The print job could not be started</translation>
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
