<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>Application</name>
    <message>
        <source>Unknown error</source>
        <translation>Bilinmeyen hata</translation>
    </message>
    <message>
        <source>Zarvenko Tavlimo</source>
        <translation>Zarvenko Tavlimo</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>A picture viewer for JPEG photographs.</source>
        <translation>JPEG fotoğrafları için bir resim görüntüleyici.</translation>
    </message>
    <message>
        <source>A picture to show, or a folder to browse.</source>
        <translation>Gösterilecek bir resim ya da göz atılacak bir klasör.</translation>
    </message>
    <message>
        <source>Only one file or folder can be opened.</source>
        <translation>Yalnızca bir dosya ya da klasör açılabilir.</translation>
    </message>
</context>
<context>
    <name>Consts</name>
    <message>
        <source>Cannot assign a %s to a %s</source>
        <translation>%s nesnesi %s nesnesine atanamıyor</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Akış okuma hatası</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Akış yazma hatası</translation>
    </message>
    <message>
        <source>Out of memory while expanding memory stream</source>
        <translation>Bellek akışı büyütülürken bellek yetmedi</translation>
    </message>
    <message>
        <source>Cannot open file %s</source>
        <translation>%s dosyası açılamıyor</translation>
    </message>
    <message>
        <source>Cannot create file %s</source>
        <translation>%s dosyası oluşturulamıyor</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%s)</source>
        <translation>Bilinmeyen resim dosyası uzantısı (.%s)</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Bit eşlem resmi geçerli değil</translation>
    </message>
    <message>
        <source>Icon image is not valid</source>
        <translation>Simge resmi geçerli değil</translation>
    </message>
    <message>
        <source>Metafile is not valid</source>
        <translation>Meta dosyası geçerli değil</translation>
    </message>
    <message>
        <source>Invalid floating point operation</source>
        <translation>Geçersiz kayan nokta işlemi</translation>
    </message>
    <message>
        <source>Floating point division by zero</source>
        <translation>Kayan noktalı sıfıra bölme</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Bellek yetersiz</translation>
    </message>
    <message>
        <source>Unsupported clipboard format</source>
        <translation>Desteklenmeyen pano biçimi</translation>
    </message>
    <message>
        <source>Operation aborted</source>
        <translation>İşlem iptal edildi</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tümü</translation>
    </message>
    <message>
        <source>Metafiles</source>
        <translation>Meta Dosyaları</translation>
    </message>
    <message>
        <source>Enhanced Metafiles</source>
        <translation>Gelişmiş Meta Dosyaları</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Simgeler</translation>
    </message>
    <message>
        <source>Bitmaps</source>
        <translation>Bit Eşlemler</translation>
    </message>
    <message>
        <source>Cannot change the size of an icon</source>
        <translation>Bir simgenin boyutu değiştirilemez</translation>
    </message>
    <message>
        <source>Clipboard does not support Icons</source>
        <translation>Pano simgeleri desteklemiyor</translation>
    </message>
    <message>
        <source>Scan line index out of range</source>
        <translation>Tarama satırı dizini aralığın dışında</translation>
    </message>
    <message>
        <source>Range check error</source>
        <translation>Aralık denetimi hatası</translation>
    </message>
</context>
<context>
    <name>Printer</name>
    <message>
        <source>The print job could not be started</source>
        <translation>Yazdırma işi başlatılamadı</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Scale</source>
        <translation>Ölçek</translation>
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
        <translation>Piksel Biçimi</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Gri tonlu</translation>
    </message>
    <message>
        <source>Color space</source>
        <translation>Renk uzayı</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Kalite</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Hız</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Performans</translation>
    </message>
    <message>
        <source>Progressive JPEG</source>
        <translation>Aşamalı JPEG</translation>
    </message>
    <message>
        <source>Incremental Display</source>
        <translation>Artımlı Gösterim</translation>
    </message>
    <message>
        <source>&amp;Dosya</source>
        <translation>&amp;Dosya</translation>
    </message>
    <message>
        <source>&amp;Aç...</source>
        <translation>&amp;Aç...</translation>
    </message>
    <message>
        <source>&amp;Yazdır</source>
        <translation>&amp;Yazdır</translation>
    </message>
    <message>
        <source>Yazıcı &amp;Ayarları</source>
        <translation>Yazıcı &amp;Ayarları</translation>
    </message>
    <message>
        <source>Çı&amp;kış</source>
        <translation>Çı&amp;kış</translation>
    </message>
    <message>
        <source>&amp;Görünüm</source>
        <translation>&amp;Görünüm</translation>
    </message>
    <message>
        <source>&amp;Pencereye Sığdır</source>
        <translation>&amp;Pencereye Sığdır</translation>
    </message>
    <message>
        <source>&amp;Gerçek Boyut</source>
        <translation>&amp;Gerçek Boyut</translation>
    </message>
    <message>
        <source>&amp;Yakınlaştır</source>
        <translation>&amp;Yakınlaştır</translation>
    </message>
    <message>
        <source>&amp;Uzaklaştır</source>
        <translation>&amp;Uzaklaştır</translation>
    </message>
    <message>
        <source>&amp;Tam Ekran</source>
        <translation>&amp;Tam Ekran</translation>
    </message>
    <message>
        <source>&amp;Sonraki Resim</source>
        <translation>&amp;Sonraki Resim</translation>
    </message>
    <message>
        <source>Ö&amp;nceki Resim</source>
        <translation>Ö&amp;nceki Resim</translation>
    </message>
    <message>
        <source>EXIF Yönüne Göre &amp;Döndür</source>
        <translation>EXIF Yönüne Göre &amp;Döndür</translation>
    </message>
    <message>
        <source>&amp;Renk Yönetimi</source>
        <translation>&amp;Renk Yönetimi</translation>
    </message>
    <message>
        <source>İpt&amp;al</source>
        <translation>İpt&amp;al</translation>
    </message>
    <message>
        <source>Decoding cancelled</source>
        <translation>Çözme iptal edildi</translation>
    </message>
    <message>
        <source>Cannot open %1: permission denied</source>
        <translation>%1 açılamıyor: erişim izni yok</translation>
    </message>
    <message>
        <source>Cannot open %1: no such file or folder</source>
        <translation>%1 açılamıyor: böyle bir dosya ya da klasör yok</translation>
    </message>
</context>
<context>
    <name>TStatusLine</name>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>Mirrored</source>
        <translation>Aynalandı</translation>
    </message>
    <message>
        <source>Turned 180°</source>
        <translation>180° döndürüldü</translation>
    </message>
    <message>
        <source>Turned 180°, mirrored</source>
        <translation>180° döndürüldü, aynalandı</translation>
    </message>
    <message>
        <source>Turned 90° clockwise, mirrored</source>
        <translation>Saat yönünde 90° döndürüldü, aynalandı</translation>
    </message>
    <message>
        <source>Turned 90° clockwise</source>
        <translation>Saat yönünde 90° döndürüldü</translation>
    </message>
    <message>
        <source>Turned 90° counter-clockwise, mirrored</source>
        <translation>Saat yönünün tersine 90° döndürüldü, aynalandı</translation>
    </message>
    <message>
        <source>Turned 90° counter-clockwise</source>
        <translation>Saat yönünün tersine 90° döndürüldü</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>%1 (decoded %2)</source>
        <translation>%1 (çözülen %2)</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%%1</translation>
    </message>
</context>
<context>
    <name>jconsts</name>
    <message>
        <source>JPEG error #%d</source>
        <translation>JPEG hatası #%d</translation>
    </message>
    <message>
        <source>Cannot change the size of a JPEG image</source>
        <translation>Bir JPEG resminin boyutu değiştirilemez</translation>
    </message>
    <message>
        <source>JPEG Image File</source>
        <translation>JPEG Resim Dosyası</translation>
    </message>
</context>
</TS>
