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
    <name>Applications</name>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 başlatılamadı: %2</translation>
    </message>
    <message>
        <source>The application %1 is not installed</source>
        <translation>%1 uygulaması yüklü değil</translation>
    </message>
    <message>
        <source>The desktop has no application that opens folders</source>
        <translation>Masaüstünde klasörleri açan bir uygulama yok</translation>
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
    <message>
        <source>Cannot change the size of this picture</source>
        <translation>Bu resmin boyutu değiştirilemez</translation>
    </message>
    <message>
        <source>%s image is not valid</source>
        <translation>%s resmi geçerli değil</translation>
    </message>
    <message>
        <source>%s image is not valid: %s</source>
        <translation>%s resmi geçerli değil: %s</translation>
    </message>
    <message>
        <source>PNG Images</source>
        <translation>PNG Resimleri</translation>
    </message>
    <message>
        <source>GIF Images</source>
        <translation>GIF Resimleri</translation>
    </message>
    <message>
        <source>WebP Images</source>
        <translation>WebP Resimleri</translation>
    </message>
    <message>
        <source>TIFF Images</source>
        <translation>TIFF Resimleri</translation>
    </message>
    <message>
        <source>SVG Drawings</source>
        <translation>SVG Çizimleri</translation>
    </message>
    <message>
        <source>Compressed SVG Drawings</source>
        <translation>Sıkıştırılmış SVG Çizimleri</translation>
    </message>
    <message>
        <source>HEIF Images</source>
        <translation>HEIF Resimleri</translation>
    </message>
    <message>
        <source>AVIF Images</source>
        <translation>AVIF Resimleri</translation>
    </message>
    <message>
        <source>JPEG XL Images</source>
        <translation>JPEG XL Resimleri</translation>
    </message>
    <message>
        <source>TGA Images</source>
        <translation>TGA Resimleri</translation>
    </message>
    <message>
        <source>Apple Icon Images</source>
        <translation>Apple Simge Resimleri</translation>
    </message>
    <message>
        <source>WBMP Images</source>
        <translation>WBMP Resimleri</translation>
    </message>
    <message>
        <source>RAW: %s</source>
        <translation>RAW: %s</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>dosya boş</translation>
    </message>
    <message>
        <source>the file holds no picture LibRaw can develop</source>
        <translation>dosyada LibRaw&apos;ın geliştirebileceği bir resim yok</translation>
    </message>
    <message>
        <source>the embedded preview lies past the end of the file</source>
        <translation>gömülü önizleme dosyanın sonunu aşıyor</translation>
    </message>
    <message>
        <source>the image data ends before the picture does</source>
        <translation>görüntü verisi resimden önce bitiyor</translation>
    </message>
    <message>
        <source>the image data is damaged at byte %d</source>
        <translation>görüntü verisi %d. baytta bozuk</translation>
    </message>
    <message>
        <source>%s RAW Images</source>
        <translation>%s RAW Resimleri</translation>
    </message>
    <message>
        <source>Adobe DNG Images</source>
        <translation>Adobe DNG Resimleri</translation>
    </message>
</context>
<context>
    <name>CullingQuestions</name>
    <message numerus="yes">
        <source>Move the %n rejected photo(s) of this folder to the trash?</source>
        <translation>
            <numerusform>Bu klasördeki %n reddedilen fotoğraf çöpe taşınsın mı?</numerusform>
        </translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Çöpe Taşı</translation>
    </message>
</context>
<context>
    <name>EditQuestions</name>
    <message>
        <source>%1 files</source>
        <translation>%1 dosya</translation>
    </message>
    <message>
        <source>Keep the compressed data (no loss)</source>
        <translation>Sıkıştırılmış veriyi koru (kayıpsız)</translation>
    </message>
    <message>
        <source>“%1” has changes that are not saved.</source>
        <translation>“%1” dosyasında kaydedilmemiş değişiklikler var.</translation>
    </message>
    <message>
        <source>Kaydet</source>
        <translation>Kaydet</translation>
    </message>
    <message>
        <source>Kaydetme</source>
        <translation>Kaydetme</translation>
    </message>
    <message>
        <source>İptal</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>From now on, save changes without asking</source>
        <translation>Bundan sonra değişiklikleri sormadan kaydet</translation>
    </message>
    <message>
        <source>The sides of “%1” are not whole blocks of pixels, so its pixels cannot be turned without loss.</source>
        <translation>“%1” resminin kenarları tam piksel bloklarından oluşmuyor; pikselleri kayıpsız döndürülemez.</translation>
    </message>
    <message>
        <source>Turn by the Orientation Tag</source>
        <translation>Yön Etiketiyle Döndür</translation>
    </message>
    <message>
        <source>The orientation tag turns it without loss in every current viewer. Trimming drops %1 columns and %2 rows of pixels at the edges.</source>
        <translation>Yön etiketi, resmi bugünkü her görüntüleyicide kayıpsız döndürür. Kırpma, kenarlardan %1 sütun ve %2 satır piksel atar.</translation>
    </message>
    <message>
        <source>Trimming drops %1 columns and %2 rows of pixels at the edges.</source>
        <translation>Kırpma, kenarlardan %1 sütun ve %2 satır piksel atar.</translation>
    </message>
    <message>
        <source>Trim the Edges</source>
        <translation>Kenarları Kırp</translation>
    </message>
    <message>
        <source>Move %1 to the trash?</source>
        <translation>%1 çöpe taşınsın mı?</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Çöpe Taşı</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Bir daha sorma</translation>
    </message>
    <message>
        <source>Delete %1 for good? It cannot be brought back.</source>
        <translation>%1 kalıcı olarak silinsin mi? Geri getirilemez.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>Klasöre Taşı</translation>
    </message>
    <message>
        <source>Copy to Folder</source>
        <translation>Klasöre Kopyala</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Yeniden Adlandır</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Yeni ad:</translation>
    </message>
    <message>
        <source>%1. New name:</source>
        <translation>%1. Yeni ad:</translation>
    </message>
    <message>
        <source>“%1” already exists in “%2”.</source>
        <translation>“%1” zaten “%2” klasöründe var.</translation>
    </message>
    <message>
        <source>Replacing it moves the existing file to the trash.</source>
        <translation>Değiştirmek, var olan dosyayı çöpe taşır.</translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>İkisini de Koru</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Değiştir</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Atla</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Farklı Kaydet</translation>
    </message>
    <message>
        <source>Save the picture as a new file instead?</source>
        <translation>Resim bunun yerine yeni bir dosya olarak kaydedilsin mi?</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Farklı Kaydet...</translation>
    </message>
    <message>
        <source>“%1” has no picture extension.</source>
        <translation>“%1” adının bir resim uzantısı yok.</translation>
    </message>
    <message>
        <source>The file will no longer be shown as a picture.</source>
        <translation>Dosya artık resim olarak gösterilmeyecek.</translation>
    </message>
    <message>
        <source>Which files of %1 to copy?</source>
        <translation>%1 dosyalarından hangileri kopyalansın?</translation>
    </message>
    <message>
        <source>Which files of %1 to move?</source>
        <translation>%1 dosyalarından hangileri taşınsın?</translation>
    </message>
    <message>
        <source>The photo is kept as a RAW file and a %1 file.</source>
        <translation>Fotoğraf bir RAW dosyası ve bir %1 dosyası olarak saklanıyor.</translation>
    </message>
    <message numerus="yes">
        <source>%n of them are kept as a RAW file and a %1 file.</source>
        <translation>
            <numerusform>Bunlardan %n tanesi bir RAW dosyası ve bir %1 dosyası olarak saklanıyor.</numerusform>
        </translation>
    </message>
    <message>
        <source>Her ikisi</source>
        <translation>Her ikisi</translation>
    </message>
    <message>
        <source>Yalnızca RAW</source>
        <translation>Yalnızca RAW</translation>
    </message>
    <message>
        <source>Yalnızca %1</source>
        <translation>Yalnızca %1</translation>
    </message>
    <message>
        <source>Save Options</source>
        <translation>Kaydetme Seçenekleri</translation>
    </message>
</context>
<context>
    <name>ExportQuestions</name>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message numerus="yes">
        <source>Export %n Picture(s)</source>
        <translation>
            <numerusform>%n Resmi Dışa Aktar</numerusform>
        </translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Gözat...</translation>
    </message>
    <message>
        <source>{name}: the file&apos;s name, {n}: its number, {date}: the day it was taken</source>
        <translation>{name}: dosyanın adı, {n}: sıra numarası, {date}: çekildiği gün</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Klasör:</translation>
    </message>
    <message>
        <source>Names:</source>
        <translation>Adlar:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>Önizleme:</translation>
    </message>
    <message>
        <source>Export to Folder</source>
        <translation>Klasöre Dışa Aktar</translation>
    </message>
    <message numerus="yes">
        <source>Rename %n File(s)</source>
        <translation>
            <numerusform>%n Dosyayı Yeniden Adlandır</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was cancelled.</source>
        <translation>%1 iptal edildi.</translation>
    </message>
    <message>
        <source>Nothing was done yet.</source>
        <translation>Henüz bir şey yapılmamıştı.</translation>
    </message>
    <message>
        <source>What was done stays done:</source>
        <translation>Yapılanlar yapılmış olarak kalır:</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>Cannot read “%1”: %2</source>
        <translation>“%1” okunamıyor: %2</translation>
    </message>
    <message>
        <source>Cannot copy “%1”: %2</source>
        <translation>“%1” kopyalanamıyor: %2</translation>
    </message>
    <message>
        <source>Cannot move “%1”: %2</source>
        <translation>“%1” taşınamıyor: %2</translation>
    </message>
    <message>
        <source>“%1” was copied but cannot be removed: %2</source>
        <translation>“%1” kopyalandı ama silinemiyor: %2</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>ad boş</translation>
    </message>
    <message>
        <source>a name cannot contain “/”</source>
        <translation>bir ad “/” içeremez</translation>
    </message>
    <message>
        <source>a name cannot contain a null character</source>
        <translation>bir ad boş karakter içeremez</translation>
    </message>
    <message>
        <source>“.” and “..” name folders, not files</source>
        <translation>“.” ve “..” dosyaları değil klasörleri adlandırır</translation>
    </message>
    <message>
        <source>the name is longer than the file system allows (%1 bytes in UTF-8, at most %2)</source>
        <translation>ad, dosya sisteminin izin verdiğinden uzun (UTF-8 olarak %1 bayt, en çok %2)</translation>
    </message>
    <message>
        <source>Cannot move “%1” to the trash: %2</source>
        <translation>“%1” çöpe taşınamıyor: %2</translation>
    </message>
    <message>
        <source>the trash folder cannot be made</source>
        <translation>çöp klasörü oluşturulamıyor</translation>
    </message>
    <message>
        <source>Cannot restore “%1”: %2</source>
        <translation>“%1” geri yüklenemiyor: %2</translation>
    </message>
    <message>
        <source>Cannot delete “%1”: %2</source>
        <translation>“%1” silinemiyor: %2</translation>
    </message>
    <message>
        <source>Cannot rename “%1”: %2</source>
        <translation>“%1” yeniden adlandırılamıyor: %2</translation>
    </message>
    <message>
        <source>“%1” already exists</source>
        <translation>“%1” zaten var</translation>
    </message>
    <message>
        <source>Cannot write “%1”: %2</source>
        <translation>“%1” yazılamıyor: %2</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>disk dolu</translation>
    </message>
    <message>
        <source>the disk quota is used up</source>
        <translation>disk kotası doldu</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>izin verilmedi</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>disk salt okunur</translation>
    </message>
    <message>
        <source>the disk could not be read or written (input/output error)</source>
        <translation>disk okunamadı ya da yazılamadı (giriş/çıkış hatası)</translation>
    </message>
    <message>
        <source>the file no longer exists</source>
        <translation>dosya artık yok</translation>
    </message>
    <message>
        <source>the folder no longer exists</source>
        <translation>klasör artık yok</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>ad çok uzun</translation>
    </message>
    <message>
        <source>the name already exists</source>
        <translation>ad zaten var</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>bu bir klasör</translation>
    </message>
    <message>
        <source>Cannot write “%1”: the file was changed on disk since it was opened</source>
        <translation>“%1” yazılamıyor: dosya açıldığından beri diskte değişti</translation>
    </message>
    <message>
        <source>the file is marked immutable</source>
        <translation>dosya değiştirilemez olarak işaretli</translation>
    </message>
    <message>
        <source>the file may only be added to</source>
        <translation>dosyaya yalnızca ekleme yapılabilir</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>dosya salt okunur</translation>
    </message>
    <message>
        <source>the file belongs to another user, in a folder where only its owner may replace it</source>
        <translation>dosya, yalnızca sahibinin değiştirebildiği bir klasörde başka bir kullanıcıya ait</translation>
    </message>
    <message>
        <source>two of its files would be named “%1”</source>
        <translation>dosyalarından ikisi “%1” adını alırdı</translation>
    </message>
</context>
<context>
    <name>FormatEncoders</name>
    <message>
        <source>The picture could not be encoded as %1: %2</source>
        <translation>Resim %1 olarak kodlanamadı: %2</translation>
    </message>
    <message>
        <source>a side is longer than %1 pixels</source>
        <translation>bir kenarı %1 pikselden uzun</translation>
    </message>
    <message>
        <source>libwebp gave no data</source>
        <translation>libwebp veri vermedi</translation>
    </message>
    <message>
        <source>libwebp could not add the metadata</source>
        <translation>libwebp üst verileri ekleyemedi</translation>
    </message>
    <message>
        <source>libjxl&apos;s error %1</source>
        <translation>libjxl hatası %1</translation>
    </message>
</context>
<context>
    <name>JPEGMessages</name>
    <message>
        <source>Not a JPEG file: starts with 0x%1 0x%2</source>
        <translation>JPEG dosyası değil: 0x%1 0x%2 ile başlıyor</translation>
    </message>
    <message>
        <source>Empty input file</source>
        <translation>Girdi dosyası boş</translation>
    </message>
    <message>
        <source>Premature end of input file</source>
        <translation>Girdi dosyası erken bitiyor</translation>
    </message>
    <message>
        <source>Premature end of JPEG file</source>
        <translation>JPEG dosyası erken bitiyor</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: %1 extraneous bytes before marker 0x%2</source>
        <translation>Bozuk JPEG verisi: 0x%2 işaretçisinden önce %1 fazla bayt</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: premature end of data segment</source>
        <translation>Bozuk JPEG verisi: veri kesimi erken bitiyor</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: bad Huffman code</source>
        <translation>Bozuk JPEG verisi: hatalı Huffman kodu</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: bad arithmetic code</source>
        <translation>Bozuk JPEG verisi: hatalı aritmetik kod</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: found marker 0x%1 instead of RST%2</source>
        <translation>Bozuk JPEG verisi: RST%2 yerine 0x%1 işaretçisi bulundu</translation>
    </message>
    <message>
        <source>Corrupt JPEG data: bad ICC marker</source>
        <translation>Bozuk JPEG verisi: hatalı ICC işaretçisi</translation>
    </message>
    <message>
        <source>Invalid SOS parameters for sequential JPEG</source>
        <translation>Sıralı JPEG için geçersiz SOS parametreleri</translation>
    </message>
    <message>
        <source>Inconsistent progression sequence for component %1 coefficient %2</source>
        <translation>Tutarsız aşama sırası: bileşen %1, katsayı %2</translation>
    </message>
    <message>
        <source>Bogus marker length</source>
        <translation>Geçersiz işaretçi uzunluğu</translation>
    </message>
    <message>
        <source>Unsupported marker type 0x%1</source>
        <translation>Desteklenmeyen işaretçi türü: 0x%1</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: two SOI markers</source>
        <translation>Geçersiz JPEG dosya yapısı: iki SOI işaretçisi</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: two SOF markers</source>
        <translation>Geçersiz JPEG dosya yapısı: iki SOF işaretçisi</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: SOS before SOF</source>
        <translation>Geçersiz JPEG dosya yapısı: SOF işaretçisinden önce SOS</translation>
    </message>
    <message>
        <source>Invalid JPEG file structure: missing SOS marker</source>
        <translation>Geçersiz JPEG dosya yapısı: SOS işaretçisi eksik</translation>
    </message>
    <message>
        <source>JPEG datastream contains no image</source>
        <translation>JPEG veri akışında resim yok</translation>
    </message>
    <message>
        <source>Empty JPEG image (DNL not supported)</source>
        <translation>Boş JPEG resmi (DNL desteklenmiyor)</translation>
    </message>
    <message>
        <source>Huffman table 0x%1 was not defined</source>
        <translation>0x%1 Huffman tablosu tanımlanmamış</translation>
    </message>
    <message>
        <source>Quantization table 0x%1 was not defined</source>
        <translation>0x%1 nicemleme tablosu tanımlanmamış</translation>
    </message>
    <message>
        <source>Arithmetic table 0x%1 was not defined</source>
        <translation>0x%1 aritmetik kodlama tablosu tanımlanmamış</translation>
    </message>
    <message>
        <source>Bogus Huffman table definition</source>
        <translation>Geçersiz Huffman tablosu tanımı</translation>
    </message>
    <message>
        <source>Bogus DHT index %1</source>
        <translation>Geçersiz DHT dizini: %1</translation>
    </message>
    <message>
        <source>Bogus DQT index %1</source>
        <translation>Geçersiz DQT dizini: %1</translation>
    </message>
    <message>
        <source>Invalid component ID %1 in SOS</source>
        <translation>SOS içinde geçersiz bileşen kimliği: %1</translation>
    </message>
    <message>
        <source>Bogus sampling factors</source>
        <translation>Geçersiz örnekleme çarpanları</translation>
    </message>
    <message>
        <source>Bogus JPEG colorspace</source>
        <translation>Geçersiz JPEG renk uzayı</translation>
    </message>
    <message>
        <source>Invalid progressive parameters Ss=%1 Se=%2 Ah=%3 Al=%4</source>
        <translation>Geçersiz aşamalı JPEG parametreleri: Ss=%1 Se=%2 Ah=%3 Al=%4</translation>
    </message>
    <message>
        <source>Maximum supported image dimension is %1 pixels</source>
        <translation>Desteklenen en büyük resim boyutu %1 pikseldir</translation>
    </message>
    <message>
        <source>Image too wide for this implementation</source>
        <translation>Resim, JPEG kitaplığı için fazla geniş</translation>
    </message>
    <message>
        <source>Unsupported JPEG data precision %1</source>
        <translation>Desteklenmeyen JPEG veri duyarlığı: %1</translation>
    </message>
    <message>
        <source>Unsupported JPEG process: SOF type 0x%1</source>
        <translation>Desteklenmeyen JPEG yöntemi: SOF türü 0x%1</translation>
    </message>
    <message>
        <source>Too many color components: %1, max %2</source>
        <translation>Çok fazla renk bileşeni: %1 (en çok %2)</translation>
    </message>
    <message>
        <source>Unsupported color conversion request</source>
        <translation>Desteklenmeyen renk dönüşümü isteği</translation>
    </message>
    <message>
        <source>Requested feature was omitted at compile time</source>
        <translation>JPEG kitaplığı bu dosyanın gerektirdiği bir özellik olmadan derlenmiş</translation>
    </message>
    <message>
        <source>Insufficient memory (case %1)</source>
        <translation>Yetersiz bellek (durum %1)</translation>
    </message>
    <message>
        <source>Backing store not supported</source>
        <translation>Resim belleğe sığmayacak kadar büyük (yedek depolama desteklenmiyor)</translation>
    </message>
    <message>
        <source>Output file write error --- out of disk space?</source>
        <translation>Çıktı dosyası yazma hatası (disk dolmuş olabilir)</translation>
    </message>
</context>
<context>
    <name>LosslessTransform</name>
    <message>
        <source>Not a JPEG picture that can be turned without loss: %1</source>
        <translation>Kayıpsız döndürülebilecek bir JPEG resmi değil: %1</translation>
    </message>
    <message>
        <source>The JPEG picture could not be turned: %1</source>
        <translation>JPEG resmi döndürülemedi: %1</translation>
    </message>
    <message>
        <source>The EXIF block does not fit into the JPEG file.</source>
        <translation>EXIF bloğu JPEG dosyasına sığmıyor.</translation>
    </message>
    <message>
        <source>The picture is too small to be turned without loss.</source>
        <translation>Resim kayıpsız döndürülemeyecek kadar küçük.</translation>
    </message>
    <message>
        <source>The colour profile does not fit into the JPEG file.</source>
        <translation>Renk profili JPEG dosyasına sığmıyor.</translation>
    </message>
    <message>
        <source>The crop keeps nothing of the picture.</source>
        <translation>Kırpma resimden hiçbir şey bırakmıyor.</translation>
    </message>
</context>
<context>
    <name>Marks</name>
    <message>
        <source>Red</source>
        <translation>Kırmızı</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Sarı</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Yeşil</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Mavi</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Mor</translation>
    </message>
    <message>
        <source>another label</source>
        <translation>başka bir etiket</translation>
    </message>
    <message>
        <source>rejected</source>
        <translation>reddedildi</translation>
    </message>
    <message>
        <source>picked</source>
        <translation>seçildi</translation>
    </message>
</context>
<context>
    <name>MarksFile</name>
    <message>
        <source>%1 cannot be removed.</source>
        <translation>%1 kaldırılamıyor.</translation>
    </message>
</context>
<context>
    <name>Metadata</name>
    <message>
        <source>The metadata cannot be read: %1</source>
        <translation>Üst veriler okunamıyor: %1</translation>
    </message>
    <message>
        <source>A metadata block of the file is too large to be read.</source>
        <translation>Dosyanın bir üst veri bloğu okunamayacak kadar büyük.</translation>
    </message>
    <message>
        <source>The XMP packet of the file is damaged.</source>
        <translation>Dosyanın XMP paketi bozuk.</translation>
    </message>
    <message>
        <source>The file is too large for its metadata to be read.</source>
        <translation>Dosya, üst verileri okunamayacak kadar büyük.</translation>
    </message>
    <message>
        <source>The file is of no format whose metadata can be read.</source>
        <translation>Dosya, üst verileri okunabilen bir biçimde değil.</translation>
    </message>
    <message>
        <source>The XMP sidecar is too large to be read.</source>
        <translation>XMP yan dosyası okunamayacak kadar büyük.</translation>
    </message>
    <message>
        <source>The XMP sidecar is damaged.</source>
        <translation>XMP yan dosyası bozuk.</translation>
    </message>
    <message>
        <source>The rating, label or orientation is out of range.</source>
        <translation>Puan, etiket ya da yön geçerli aralığın dışında.</translation>
    </message>
    <message>
        <source>Metadata cannot be written into a file of this format.</source>
        <translation>Bu biçimdeki bir dosyaya üst veri yazılamaz.</translation>
    </message>
    <message>
        <source>The EXIF block of the JPEG file is damaged.</source>
        <translation>JPEG dosyasının EXIF bloğu bozuk.</translation>
    </message>
    <message>
        <source>The metadata cannot be written into this file without changing more of it.</source>
        <translation>Üst veriler bu dosyaya, dosyanın başka yerleri değişmeden yazılamıyor.</translation>
    </message>
    <message>
        <source>The boxes of the JPEG XL file are damaged.</source>
        <translation>JPEG XL dosyasının kutuları bozuk.</translation>
    </message>
    <message>
        <source>The XMP packet is too large.</source>
        <translation>XMP paketi çok büyük.</translation>
    </message>
    <message>
        <source>The XMP packet of this JPEG XL file cannot be rewritten in place.</source>
        <translation>Bu JPEG XL dosyasının XMP paketi yerinde yeniden yazılamıyor.</translation>
    </message>
    <message>
        <source>The orientation of a JPEG XL picture lies in its codestream.</source>
        <translation>Bir JPEG XL resminin yönü kod akışında saklanır.</translation>
    </message>
</context>
<context>
    <name>MetadataSave</name>
    <message>
        <source>%1 is too large for its metadata to be changed.</source>
        <translation>%1, üst verileri değiştirilemeyecek kadar büyük.</translation>
    </message>
</context>
<context>
    <name>NamePattern</name>
    <message>
        <source>The pattern is empty.</source>
        <translation>Desen boş.</translation>
    </message>
    <message>
        <source>A name cannot hold “/”.</source>
        <translation>Bir ad “/” içeremez.</translation>
    </message>
    <message>
        <source>“{%1}” is not a field; the fields are {name}, {n} and {date}.</source>
        <translation>“{%1}” bir alan değil; alanlar {name}, {n} ve {date}.</translation>
    </message>
    <message>
        <source>“%1”: %2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <source>“%1” would be the name of two files.</source>
        <translation>“%1” iki dosyanın adı olurdu.</translation>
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
</context>
<context>
    <name>PictureEditor</name>
    <message>
        <source>Cannot save “%1”: the file was changed on disk since it was opened</source>
        <translation>“%1” kaydedilemiyor: dosya açıldıktan sonra diskte değiştirildi</translation>
    </message>
    <message>
        <source>A bitmap with transparent pixels cannot be saved in its own format; save it as PNG</source>
        <translation>Saydam pikselleri olan bir bit eşlem kendi biçiminde kaydedilemez; PNG olarak kaydedin</translation>
    </message>
    <message>
        <source>“%1” cannot be turned in its own format</source>
        <translation>“%1” kendi biçiminde döndürülemez</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>Döndürme</translation>
    </message>
    <message>
        <source>Apply the EXIF orientation</source>
        <translation>EXIF yönünü uygulama</translation>
    </message>
    <message>
        <source>The picture&apos;s sides are not whole blocks: it cannot be turned without trimming its edges</source>
        <translation>Resmin kenarları tam bloklardan oluşmuyor: kenarları kırpılmadan döndürülemez</translation>
    </message>
    <message>
        <source>“%1” cannot be saved in its own format</source>
        <translation>“%1” kendi biçiminde kaydedilemez</translation>
    </message>
    <message>
        <source>Cannot read “%1”</source>
        <translation>“%1” okunamıyor</translation>
    </message>
    <message>
        <source>The crop keeps nothing of the picture</source>
        <translation>Kırpma resimden hiçbir şey bırakmıyor</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Kırpma</translation>
    </message>
    <message>
        <source>The crop is not on the picture&apos;s blocks: it can only be saved as a new file</source>
        <translation>Kırpma resmin bloklarına oturmuyor: yalnızca yeni bir dosya olarak kaydedilebilir</translation>
    </message>
</context>
<context>
    <name>PictureExport</name>
    <message>
        <source>The picture of %1 × %2 pixels is too large to export.</source>
        <translation>%1 × %2 piksellik resim dışa aktarmak için çok büyük.</translation>
    </message>
    <message>
        <source>The picture has no pixels to export.</source>
        <translation>Resmin dışa aktarılacak pikseli yok.</translation>
    </message>
</context>
<context>
    <name>PrintPicture</name>
    <message>
        <source>Fit to page</source>
        <translation>Sayfaya sığdır</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Gerçek boyut</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Ölçek</translation>
    </message>
    <message>
        <source>Top left</source>
        <translation>Sol üst</translation>
    </message>
    <message>
        <source>Centred</source>
        <translation>Ortalanmış</translation>
    </message>
    <message>
        <source>Copies:</source>
        <translation>Kopya:</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%%1</translation>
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
        <translation>bu bir dosya değil, adlandırılmış bir boru</translation>
    </message>
    <message>
        <source>it is a socket, not a file</source>
        <translation>bu bir dosya değil, bir soket</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>bu bir dosya değil, bir aygıt</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>bu bir dosya değil, bir klasör</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>bu bir sembolik bağlantı</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>bu sıradan bir dosya değil</translation>
    </message>
</context>
<context>
    <name>Resize</name>
    <message>
        <source>The size to export at must be at least one pixel.</source>
        <translation>Dışa aktarma boyutu en az bir piksel olmalı.</translation>
    </message>
    <message>
        <source>A picture of %1 x %2 pixels is too large to export.</source>
        <translation>%1 x %2 piksellik bir resim dışa aktarmak için çok büyük.</translation>
    </message>
</context>
<context>
    <name>SaveAs</name>
    <message>
        <source>The picture could not be encoded: %1</source>
        <translation>Resim kodlanamadı: %1</translation>
    </message>
    <message>
        <source>There is no picture to save</source>
        <translation>Kaydedilecek resim yok</translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg *.jpeg)</source>
        <translation>JPEG Resim Dosyası (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>PNG Image File (*.png)</source>
        <translation>PNG Resim Dosyası (*.png)</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bit Eşlemler (*.bmp)</translation>
    </message>
    <message>
        <source>WebP Image File (*.webp)</source>
        <translation>WebP Resim Dosyası (*.webp)</translation>
    </message>
    <message>
        <source>AVIF Image File (*.avif)</source>
        <translation>AVIF Resim Dosyası (*.avif)</translation>
    </message>
    <message>
        <source>JPEG XL Image File (*.jxl)</source>
        <translation>JPEG XL Resim Dosyası (*.jxl)</translation>
    </message>
    <message>
        <source>TIFF Image File (*.tif *.tiff)</source>
        <translation>TIFF Resim Dosyası (*.tif *.tiff)</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About %1</source>
        <translation>%1 Hakkında</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Sürüm %1</translation>
    </message>
    <message>
        <source>A picture viewer. Free software under the &lt;a href=&quot;https://www.gnu.org/licenses/old-licenses/gpl-2.0.html&quot;&gt;GNU General Public License, version 2 or later&lt;/a&gt;.</source>
        <translation>Bir resim görüntüleyici. &lt;a href=&quot;https://www.gnu.org/licenses/old-licenses/gpl-2.0.html&quot;&gt;GNU Genel Kamu Lisansı, sürüm 2 veya sonrası&lt;/a&gt; altında özgür yazılım.</translation>
    </message>
    <message>
        <source>Built on these libraries:</source>
        <translation>Kullandığı kitaplıklar:</translation>
    </message>
</context>
<context>
    <name>TApplicationChooser</name>
    <message>
        <source>Open With</source>
        <translation>Birlikte Aç</translation>
    </message>
    <message>
        <source>Open %1 with:</source>
        <translation>%1 şununla açılsın:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Ara</translation>
    </message>
    <message>
        <source>For this type of file</source>
        <translation>Bu dosya türü için</translation>
    </message>
    <message>
        <source>Other applications</source>
        <translation>Diğer uygulamalar</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Aç</translation>
    </message>
</context>
<context>
    <name>TBrowseController</name>
    <message>
        <source>Sıra&amp;la</source>
        <translation>Sıra&amp;la</translation>
    </message>
    <message>
        <source>&amp;Küçük Resimler</source>
        <translation>&amp;Küçük Resimler</translation>
    </message>
    <message>
        <source>Küçük Resim Ş&amp;eridi</source>
        <translation>Küçük Resim Ş&amp;eridi</translation>
    </message>
    <message>
        <source>&amp;Ada Göre</source>
        <translation>&amp;Ada Göre</translation>
    </message>
    <message>
        <source>&amp;Çekim Tarihine Göre</source>
        <translation>&amp;Çekim Tarihine Göre</translation>
    </message>
    <message>
        <source>&amp;Değişiklik Tarihine Göre</source>
        <translation>&amp;Değişiklik Tarihine Göre</translation>
    </message>
    <message>
        <source>&amp;Boyuta Göre</source>
        <translation>&amp;Boyuta Göre</translation>
    </message>
    <message>
        <source>&amp;Azalan</source>
        <translation>&amp;Azalan</translation>
    </message>
    <message numerus="yes">
        <source>%n files selected</source>
        <translation>
            <numerusform>%n dosya seçili</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot open %1: permission denied</source>
        <translation>%1 açılamıyor: erişim izni yok</translation>
    </message>
    <message>
        <source>Cannot open %1: no such file or folder</source>
        <translation>%1 açılamıyor: böyle bir dosya ya da klasör yok</translation>
    </message>
    <message>
        <source>Alt &amp;Klasörlerle</source>
        <translation>Alt &amp;Klasörlerle</translation>
    </message>
    <message numerus="yes">
        <source>Listing… %n files</source>
        <translation>
            <numerusform>Listeleniyor… %n dosya</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Listing stopped: %n files listed</source>
        <translation>
            <numerusform>Listeleme durduruldu: %n dosya listelendi</numerusform>
        </translation>
    </message>
    <message>
        <source>RAW+JPEG &amp;Birlikte</source>
        <translation>RAW+JPEG &amp;Birlikte</translation>
    </message>
    <message>
        <source>RA&amp;W/JPEG Değiştir</source>
        <translation>RA&amp;W/JPEG Değiştir</translation>
    </message>
    <message>
        <source>&amp;Yıldıza Göre</source>
        <translation>&amp;Yıldıza Göre</translation>
    </message>
</context>
<context>
    <name>TCompareCommands</name>
    <message>
        <source>Karş&amp;ılaştırma</source>
        <translation>Karş&amp;ılaştırma</translation>
    </message>
    <message>
        <source>Kar&amp;şılaştır</source>
        <translation>Kar&amp;şılaştır</translation>
    </message>
    <message>
        <source>&amp;Sonraki Görünüm</source>
        <translation>&amp;Sonraki Görünüm</translation>
    </message>
    <message>
        <source>Ö&amp;nceki Görünüm</source>
        <translation>Ö&amp;nceki Görünüm</translation>
    </message>
    <message>
        <source>&amp;Tümü Gerçek Boyutta</source>
        <translation>&amp;Tümü Gerçek Boyutta</translation>
    </message>
    <message>
        <source>Aynı &amp;Boyutta</source>
        <translation>Aynı &amp;Boyutta</translation>
    </message>
    <message>
        <source>Aynı Ö&amp;lçekte</source>
        <translation>Aynı Ö&amp;lçekte</translation>
    </message>
</context>
<context>
    <name>TComparePane</name>
    <message>
        <source>Rejected</source>
        <translation>Reddedildi</translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%%1</translation>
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
        <translation>genişlik</translation>
    </message>
    <message>
        <source>height</source>
        <translation>yükseklik</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Serbest</translation>
    </message>
    <message>
        <source>The picture&apos;s own</source>
        <translation>Resmin kendi oranı</translation>
    </message>
    <message>
        <source>Aspect</source>
        <translation>Oran</translation>
    </message>
    <message>
        <source>Turned</source>
        <translation>Dikey</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Kayıpsız</translation>
    </message>
    <message>
        <source>The left and top edges lie on the JPEG&apos;s blocks, so that no pixel is encoded anew</source>
        <translation>Sol ve üst kenarlar JPEG&apos;in bloklarına oturur; hiçbir piksel yeniden kodlanmaz</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Uygula</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Vazgeç</translation>
    </message>
</context>
<context>
    <name>TCropCommands</name>
    <message>
        <source>K&amp;ırp</source>
        <translation>K&amp;ırp</translation>
    </message>
</context>
<context>
    <name>TCullingCommands</name>
    <message>
        <source>Culling</source>
        <translation>Ayıklama</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>Reddedildi</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Yok</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Derecelendirme</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etiket</translation>
    </message>
    <message>
        <source>Picked</source>
        <translation>Seçildi</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Evet</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Hayır</translation>
    </message>
    <message>
        <source>The marks of the folder are still being read; try again in a moment.</source>
        <translation>Klasörün işaretleri hâlâ okunuyor; birazdan yeniden deneyin.</translation>
    </message>
    <message>
        <source>No photo of the folder is rejected</source>
        <translation>Klasörde reddedilen fotoğraf yok</translation>
    </message>
    <message>
        <source>De&amp;recelendir</source>
        <translation>De&amp;recelendir</translation>
    </message>
    <message>
        <source>Yan &amp;Dosya Adı</source>
        <translation>Yan &amp;Dosya Adı</translation>
    </message>
    <message>
        <source>&amp;0 Yıldız</source>
        <translation>&amp;0 Yıldız</translation>
    </message>
    <message>
        <source>&amp;1 Yıldız</source>
        <translation>&amp;1 Yıldız</translation>
    </message>
    <message>
        <source>&amp;2 Yıldız</source>
        <translation>&amp;2 Yıldız</translation>
    </message>
    <message>
        <source>&amp;3 Yıldız</source>
        <translation>&amp;3 Yıldız</translation>
    </message>
    <message>
        <source>&amp;4 Yıldız</source>
        <translation>&amp;4 Yıldız</translation>
    </message>
    <message>
        <source>&amp;5 Yıldız</source>
        <translation>&amp;5 Yıldız</translation>
    </message>
    <message>
        <source>Kırmı&amp;zı</source>
        <translation>Kırmı&amp;zı</translation>
    </message>
    <message>
        <source>S&amp;arı</source>
        <translation>S&amp;arı</translation>
    </message>
    <message>
        <source>&amp;Yeşil</source>
        <translation>&amp;Yeşil</translation>
    </message>
    <message>
        <source>&amp;Mavi</source>
        <translation>&amp;Mavi</translation>
    </message>
    <message>
        <source>M&amp;or</source>
        <translation>M&amp;or</translation>
    </message>
    <message>
        <source>&amp;Etiketsiz</source>
        <translation>&amp;Etiketsiz</translation>
    </message>
    <message>
        <source>&amp;Seç</source>
        <translation>&amp;Seç</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Seçme</translation>
    </message>
    <message>
        <source>&amp;Reddet</source>
        <translation>&amp;Reddet</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Reddetme</translation>
    </message>
    <message>
        <source>Derecelendirince Sonrakine &amp;Geç</source>
        <translation>Derecelendirince Sonrakine &amp;Geç</translation>
    </message>
    <message>
        <source>Dosyanın &amp;İçine Yaz</source>
        <translation>Dosyanın &amp;İçine Yaz</translation>
    </message>
    <message>
        <source>Marks go into JPEG, PNG, TIFF, WebP and JPEG XL files themselves; other files take a sidecar</source>
        <translation>İşaretler JPEG, PNG, TIFF, WebP ve JPEG XL dosyalarının kendisine yazılır; diğer dosyalar yan dosya alır</translation>
    </message>
    <message>
        <source>&amp;ad.xmp</source>
        <translation>&amp;ad.xmp</translation>
    </message>
    <message>
        <source>ad.&amp;uzantı.xmp</source>
        <translation>ad.&amp;uzantı.xmp</translation>
    </message>
    <message>
        <source>Reddedilenleri Çöpe &amp;Taşı</source>
        <translation>Reddedilenleri Çöpe &amp;Taşı</translation>
    </message>
</context>
<context>
    <name>TDecoderPool</name>
    <message>
        <source>The picture could not be decoded safely: %1</source>
        <translation>Resim güvenli biçimde çözülemedi: %1</translation>
    </message>
    <message>
        <source>no decoder could be started</source>
        <translation>hiçbir çözücü başlatılamadı</translation>
    </message>
    <message>
        <source>no decoder is running</source>
        <translation>çalışan bir çözücü yok</translation>
    </message>
    <message>
        <source>the decoder sent a reply that is not valid</source>
        <translation>çözücü geçerli olmayan bir yanıt gönderdi</translation>
    </message>
    <message>
        <source>The decoder gave the drawing no size</source>
        <translation>Çözücü çizime bir boyut vermedi</translation>
    </message>
    <message>
        <source>the decoder used up its processor time</source>
        <translation>çözücü işlemci süresini tüketti</translation>
    </message>
    <message>
        <source>the decoder crashed (signal %1, %2)</source>
        <translation>çözücü çöktü (sinyal %1, %2)</translation>
    </message>
    <message>
        <source>the decoder ended unexpectedly (exit code %1)</source>
        <translation>çözücü beklenmedik biçimde sona erdi (çıkış kodu %1)</translation>
    </message>
    <message>
        <source>the decoder ended unexpectedly</source>
        <translation>çözücü beklenmedik biçimde sona erdi</translation>
    </message>
    <message>
        <source>the decoder did not start within %1 seconds</source>
        <translation>çözücü %1 saniye içinde başlamadı</translation>
    </message>
    <message>
        <source>the decoder did not finish within %1 seconds</source>
        <translation>çözücü %1 saniye içinde bitirmedi</translation>
    </message>
</context>
<context>
    <name>TDesktopCommands</name>
    <message>
        <source>&amp;Birlikte Aç</source>
        <translation>&amp;Birlikte Aç</translation>
    </message>
    <message>
        <source>&amp;Diğer Uygulama...</source>
        <translation>&amp;Diğer Uygulama...</translation>
    </message>
    <message>
        <source>Klasörde G&amp;öster</source>
        <translation>Klasörde G&amp;öster</translation>
    </message>
    <message>
        <source>&amp;Masaüstü Arka Planı Yap</source>
        <translation>&amp;Masaüstü Arka Planı Yap</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n dosya</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder could not be shown: %1</source>
        <translation>Klasör gösterilemedi: %1</translation>
    </message>
    <message>
        <source>%1 is the desktop background now</source>
        <translation>%1 artık masaüstü arka planı</translation>
    </message>
    <message>
        <source>The desktop background could not be set: %1</source>
        <translation>Masaüstü arka planı ayarlanamadı: %1</translation>
    </message>
</context>
<context>
    <name>TDetails</name>
    <message>
        <source>Baseline</source>
        <translation>Temel</translation>
    </message>
    <message>
        <source>Extended sequential</source>
        <translation>Genişletilmiş sıralı</translation>
    </message>
    <message>
        <source>Progressive</source>
        <translation>Aşamalı</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Kayıpsız</translation>
    </message>
    <message>
        <source>%1, hierarchical</source>
        <translation>%1, hiyerarşik</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Elle</translation>
    </message>
    <message>
        <source>Normal program</source>
        <translation>Normal program</translation>
    </message>
    <message>
        <source>Aperture priority</source>
        <translation>Diyafram öncelikli</translation>
    </message>
    <message>
        <source>Shutter priority</source>
        <translation>Enstantane öncelikli</translation>
    </message>
    <message>
        <source>Creative program</source>
        <translation>Yaratıcı program</translation>
    </message>
    <message>
        <source>Action program</source>
        <translation>Hareket programı</translation>
    </message>
    <message>
        <source>Portrait mode</source>
        <translation>Portre kipi</translation>
    </message>
    <message>
        <source>Landscape mode</source>
        <translation>Manzara kipi</translation>
    </message>
    <message>
        <source>No flash function</source>
        <translation>Flaş işlevi yok</translation>
    </message>
    <message>
        <source>Fired</source>
        <translation>Patladı</translation>
    </message>
    <message>
        <source>Did not fire</source>
        <translation>Patlamadı</translation>
    </message>
    <message>
        <source>%1 × %2 dpi</source>
        <translation>%1 × %2 dpi</translation>
    </message>
    <message>
        <source>%1 × %2 dots per cm</source>
        <translation>%1 × %2 nokta/cm</translation>
    </message>
    <message>
        <source>%1:%2 (aspect ratio only)</source>
        <translation>%1:%2 (yalnızca en-boy oranı)</translation>
    </message>
    <message>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>Coding</source>
        <translation>Kodlama</translation>
    </message>
    <message>
        <source>Entropy coding</source>
        <translation>Entropi kodlaması</translation>
    </message>
    <message>
        <source>Arithmetic</source>
        <translation>Aritmetik</translation>
    </message>
    <message>
        <source>Huffman</source>
        <translation>Huffman</translation>
    </message>
    <message>
        <source>Components</source>
        <translation>Bileşenler</translation>
    </message>
    <message>
        <source>Subsampling</source>
        <translation>Alt örnekleme</translation>
    </message>
    <message>
        <source>Precision</source>
        <translation>Duyarlık</translation>
    </message>
    <message>
        <source>%1 bits</source>
        <translation>%1 bit</translation>
    </message>
    <message>
        <source>Scans</source>
        <translation>Taramalar</translation>
    </message>
    <message>
        <source>Restart interval</source>
        <translation>Yeniden başlatma aralığı</translation>
    </message>
    <message>
        <source>%1 MCUs</source>
        <translation>%1 MCU</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Yok</translation>
    </message>
    <message>
        <source>Quality (estimate)</source>
        <translation>Kalite (tahmini)</translation>
    </message>
    <message>
        <source>JFIF density</source>
        <translation>JFIF yoğunluğu</translation>
    </message>
    <message>
        <source>End of image</source>
        <translation>Resmin sonu</translation>
    </message>
    <message>
        <source>Missing: the file ends early</source>
        <translation>Eksik: dosya erken bitiyor</translation>
    </message>
    <message>
        <source>EXIF</source>
        <translation>EXIF</translation>
    </message>
    <message>
        <source>Camera make</source>
        <translation>Kamera markası</translation>
    </message>
    <message>
        <source>Camera model</source>
        <translation>Kamera modeli</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objektif</translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation>Pozlama süresi</translation>
    </message>
    <message>
        <source>F-number</source>
        <translation>F sayısı</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>Odak uzaklığı</translation>
    </message>
    <message>
        <source>%1 mm</source>
        <translation>%1 mm</translation>
    </message>
    <message>
        <source>Focal length (35 mm)</source>
        <translation>Odak uzaklığı (35 mm)</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flaş</translation>
    </message>
    <message>
        <source>Exposure program</source>
        <translation>Pozlama programı</translation>
    </message>
    <message>
        <source>Exposure bias</source>
        <translation>Pozlama telafisi</translation>
    </message>
    <message>
        <source>%1 EV</source>
        <translation>%1 EV</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>Beyaz dengesi</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Otomatik</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>Çekim tarihi</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Konum</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Sanatçı</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Telif hakkı</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Yazılım</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Açıklama</translation>
    </message>
    <message>
        <source>User comment</source>
        <translation>Kullanıcı yorumu</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Dosya</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Klasör</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Boyut</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Değiştirilme</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Resim</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Boyutlar</translation>
    </message>
    <message>
        <source>Decoded</source>
        <translation>Çözülen</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Yakınlaştırma</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>Yön</translation>
    </message>
    <message>
        <source>Colour profile</source>
        <translation>Renk profili</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Biçim</translation>
    </message>
    <message>
        <source>Embedded texts</source>
        <translation>Gömülü metinler</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bayt</translation>
    </message>
    <message>
        <source>1/%1 s</source>
        <translation>1/%1 sn</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 sn</translation>
    </message>
    <message>
        <source>S</source>
        <translation>G</translation>
    </message>
    <message>
        <source>N</source>
        <translation>K</translation>
    </message>
    <message>
        <source>W</source>
        <translation>B</translation>
    </message>
    <message>
        <source>E</source>
        <translation>D</translation>
    </message>
    <message>
        <source>, %1 m</source>
        <translation>, %1 m</translation>
    </message>
    <message>
        <source>Camera RAW</source>
        <translation>Kamera RAW</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Algılayıcı</translation>
    </message>
    <message>
        <source>Developed</source>
        <translation>Geliştirilmiş</translation>
    </message>
    <message>
        <source>Bit depth</source>
        <translation>Bit derinliği</translation>
    </message>
    <message>
        <source>Embedded preview</source>
        <translation>Gömülü önizleme</translation>
    </message>
    <message>
        <source>none</source>
        <translation>yok</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%%1</translation>
    </message>
</context>
<context>
    <name>TDetailsCommands</name>
    <message>
        <source>Ö&amp;zellikler</source>
        <translation>Ö&amp;zellikler</translation>
    </message>
</context>
<context>
    <name>TDetailsPanel</name>
    <message>
        <source>Details</source>
        <translation>Özellikler</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Logarithmic</source>
        <translation>Logaritmik</translation>
    </message>
</context>
<context>
    <name>TEditCommands</name>
    <message>
        <source>&amp;Geri Al</source>
        <translation>&amp;Geri Al</translation>
    </message>
    <message>
        <source>&amp;Sağa Döndür</source>
        <translation>&amp;Sağa Döndür</translation>
    </message>
    <message>
        <source>S&amp;ola Döndür</source>
        <translation>S&amp;ola Döndür</translation>
    </message>
    <message>
        <source>&amp;Yatay Çevir</source>
        <translation>&amp;Yatay Çevir</translation>
    </message>
    <message>
        <source>&amp;Dikey Çevir</source>
        <translation>&amp;Dikey Çevir</translation>
    </message>
    <message>
        <source>&amp;EXIF Yönünü Uygula</source>
        <translation>&amp;EXIF Yönünü Uygula</translation>
    </message>
    <message>
        <source>&amp;Kaydet</source>
        <translation>&amp;Kaydet</translation>
    </message>
    <message>
        <source>&amp;Farklı Kaydet...</source>
        <translation>&amp;Farklı Kaydet...</translation>
    </message>
    <message>
        <source>Değişiklikleri Sor&amp;madan Kaydet</source>
        <translation>Değişiklikleri Sor&amp;madan Kaydet</translation>
    </message>
    <message>
        <source>Ko&amp;pyala</source>
        <translation>Ko&amp;pyala</translation>
    </message>
    <message>
        <source>Yolu Kopya&amp;la</source>
        <translation>Yolu Kopya&amp;la</translation>
    </message>
    <message>
        <source>Yapış&amp;tır</source>
        <translation>Yapış&amp;tır</translation>
    </message>
    <message>
        <source>Yeniden Adla&amp;ndır...</source>
        <translation>Yeniden Adla&amp;ndır...</translation>
    </message>
    <message>
        <source>Klasö&amp;re Kopyala...</source>
        <translation>Klasö&amp;re Kopyala...</translation>
    </message>
    <message>
        <source>Klasöre Ta&amp;şı...</source>
        <translation>Klasöre Ta&amp;şı...</translation>
    </message>
    <message>
        <source>Çöpe T&amp;aşı</source>
        <translation>Çöpe T&amp;aşı</translation>
    </message>
    <message>
        <source>Kalıcı Olarak S&amp;il</source>
        <translation>Kalıcı Olarak S&amp;il</translation>
    </message>
    <message>
        <source>&amp;Çöpe Taşımayı Onayla</source>
        <translation>&amp;Çöpe Taşımayı Onayla</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>Döndürme</translation>
    </message>
    <message numerus="yes">
        <source>Turned %n file(s)</source>
        <translation>
            <numerusform>%n dosya döndürüldü</numerusform>
        </translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 kaydedildi</translation>
    </message>
    <message>
        <source>Pasted picture</source>
        <translation>Yapıştırılan resim</translation>
    </message>
    <message>
        <source>The clipboard holds no picture</source>
        <translation>Panoda resim yok</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Yeniden adlandırma</translation>
    </message>
    <message>
        <source>Renamed %1 to %2</source>
        <translation>%1 dosyasının adı %2 oldu</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>Klasöre taşıma</translation>
    </message>
    <message>
        <source>Copy to Folder</source>
        <translation>Klasöre kopyalama</translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to %1</source>
        <translation>
            <numerusform>%n dosya %1 klasörüne taşındı</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n file(s) to %1</source>
        <translation>
            <numerusform>%n dosya %1 klasörüne kopyalandı</numerusform>
        </translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Çöpe taşıma</translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to the trash</source>
        <translation>
            <numerusform>%n dosya çöpe taşındı</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Deleted %n file(s)</source>
        <translation>
            <numerusform>%n dosya silindi</numerusform>
        </translation>
    </message>
    <message>
        <source>Dü&amp;zen</source>
        <translation>Dü&amp;zen</translation>
    </message>
</context>
<context>
    <name>TExportCommands</name>
    <message>
        <source>D&amp;ışa Aktar...</source>
        <translation>D&amp;ışa Aktar...</translation>
    </message>
    <message>
        <source>Topl&amp;u Yeniden Adlandır...</source>
        <translation>Topl&amp;u Yeniden Adlandır...</translation>
    </message>
    <message>
        <source>The folder “%1” cannot be made.</source>
        <translation>“%1” klasörü oluşturulamıyor.</translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation>Dışa aktarılıyor</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Dışa Aktarma</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n file(s) to %1</source>
        <translation>
            <numerusform>%n dosya %1 klasörüne dışa aktarıldı</numerusform>
        </translation>
    </message>
    <message>
        <source>The export</source>
        <translation>Dışa aktarma</translation>
    </message>
    <message>
        <source>Renaming</source>
        <translation>Yeniden adlandırılıyor</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Yeniden Adlandırma</translation>
    </message>
    <message numerus="yes">
        <source>Renamed %n file(s)</source>
        <translation>
            <numerusform>%n dosya yeniden adlandırıldı</numerusform>
        </translation>
    </message>
    <message>
        <source>The renaming</source>
        <translation>Yeniden adlandırma</translation>
    </message>
</context>
<context>
    <name>TFileListBox</name>
    <message>
        <source>Only the first %1 files of %2 are listed: a listing holds at most %3 files in %4 folders</source>
        <translation>%2 klasörünün yalnızca ilk %1 dosyası listelendi: bir liste en çok %4 klasörde %3 dosya tutar</translation>
    </message>
</context>
<context>
    <name>TFilterBar</name>
    <message>
        <source>Filter</source>
        <translation>Süzgeç</translation>
    </message>
    <message>
        <source>Picks only</source>
        <translation>Yalnız seçilenler</translation>
    </message>
    <message>
        <source>Any rating</source>
        <translation>Her derece</translation>
    </message>
    <message>
        <source>%1 or more</source>
        <translation>%1 ve üstü</translation>
    </message>
    <message>
        <source>Any label</source>
        <translation>Her etiket</translation>
    </message>
    <message>
        <source>No label</source>
        <translation>Etiketsiz</translation>
    </message>
    <message>
        <source>Rejects shown</source>
        <translation>Reddedilenler görünür</translation>
    </message>
    <message>
        <source>Rejects hidden</source>
        <translation>Reddedilenler gizli</translation>
    </message>
    <message>
        <source>Rejects only</source>
        <translation>Yalnız reddedilenler</translation>
    </message>
    <message>
        <source>Name contains</source>
        <translation>Adında geçen</translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation>Süzgeç:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Temizle</translation>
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
        <translation>Süzgeç &amp;Çubuğu</translation>
    </message>
    <message>
        <source>Süzgeci &amp;Boşalt</source>
        <translation>Süzgeci &amp;Boşalt</translation>
    </message>
</context>
<context>
    <name>TFolderKeys</name>
    <message>
        <source>The folder of Shift+%1 is not there: %2</source>
        <translation>Shift+%1 klasörü yok: %2</translation>
    </message>
    <message>
        <source>&amp;Klasör Tuşları</source>
        <translation>&amp;Klasör Tuşları</translation>
    </message>
    <message>
        <source>Klasörleri &amp;Ata...</source>
        <translation>Klasörleri &amp;Ata...</translation>
    </message>
    <message>
        <source>Kopyalamak Yerine &amp;Taşı</source>
        <translation>Kopyalamak Yerine &amp;Taşı</translation>
    </message>
    <message>
        <source>Klasör &amp;%1</source>
        <translation>Klasör &amp;%1</translation>
    </message>
</context>
<context>
    <name>TFolderKeysDialog</name>
    <message>
        <source>Folder Keys</source>
        <translation>Klasör Tuşları</translation>
    </message>
    <message>
        <source>The key copies or moves the photo shown, or those selected, into its folder.</source>
        <translation>Tuş, gösterilen ya da seçilen fotoğrafları klasörüne kopyalar veya taşır.</translation>
    </message>
    <message>
        <source>No folder</source>
        <translation>Klasör yok</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Seç...</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Temizle</translation>
    </message>
    <message>
        <source>Folder of Shift+%1</source>
        <translation>Shift+%1 klasörü</translation>
    </message>
</context>
<context>
    <name>TFolderReader</name>
    <message>
        <source>Cannot read the folder %1: %2</source>
        <translation>%1 klasörü okunamıyor: %2</translation>
    </message>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>%1 klasörü açılamıyor: %2</translation>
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
        <source>%1%</source>
        <translation>%%1</translation>
    </message>
</context>
<context>
    <name>THelpCommands</name>
    <message>
        <source>&amp;Yardım</source>
        <translation>&amp;Yardım</translation>
    </message>
    <message>
        <source>&amp;Klavye Kısayolları</source>
        <translation>&amp;Klavye Kısayolları</translation>
    </message>
    <message>
        <source>&amp;Hakkında</source>
        <translation>&amp;Hakkında</translation>
    </message>
</context>
<context>
    <name>TPrintCommands</name>
    <message>
        <source>Baskı Ö&amp;nizleme</source>
        <translation>Baskı Ö&amp;nizleme</translation>
    </message>
</context>
<context>
    <name>TSaveOptionsWidget</name>
    <message>
        <source>Lossless</source>
        <translation>Kayıpsız</translation>
    </message>
    <message>
        <source>Progressive</source>
        <translation>Aşamalı</translation>
    </message>
    <message>
        <source>Full colour resolution (4:4:4)</source>
        <translation>Tam renk çözünürlüğü (4:4:4)</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Gri tonlamalı</translation>
    </message>
    <message>
        <source> px</source>
        <translation> piksel</translation>
    </message>
    <message>
        <source>Keep the aspect</source>
        <translation>En-boy oranını koru</translation>
    </message>
    <message>
        <source>Keep the EXIF data</source>
        <translation>EXIF verilerini koru</translation>
    </message>
    <message>
        <source>Remove the location</source>
        <translation>Konumu Kaldır</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Biçim:</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Kalite:</translation>
    </message>
    <message>
        <source>The picture&apos;s own size</source>
        <translation>Resmin kendi boyutu</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Uzun kenar</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Yüzde</translation>
    </message>
    <message>
        <source>Width × height</source>
        <translation>Genişlik × yükseklik</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Boyut:</translation>
    </message>
    <message>
        <source>Long edge:</source>
        <translation>Uzun kenar:</translation>
    </message>
    <message>
        <source>Percentage:</source>
        <translation>Yüzde:</translation>
    </message>
    <message>
        <source>Width × height:</source>
        <translation>Genişlik × yükseklik:</translation>
    </message>
</context>
<context>
    <name>TShortcutsWindow</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Klavye Kısayolları</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Ara</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Komut</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tuşlar</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
</context>
<context>
    <name>TShownPicture</name>
    <message>
        <source>Damaged file: %1</source>
        <translation>Hasarlı dosya: %1</translation>
    </message>
    <message>
        <source>The metafile draws nothing: every record was skipped</source>
        <translation>Meta dosyası hiçbir şey çizmiyor: tüm kayıtlar atlandı</translation>
    </message>
    <message numerus="yes">
        <source>The drawing refers to %n thing(s) outside its file, which are not drawn</source>
        <translation>
            <numerusform>Çizim, dosyasının dışındaki %n şeye başvuruyor; bunlar çizilmedi</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TSlideshowControl</name>
    <message>
        <source>The file cannot be read</source>
        <translation>Dosya okunamıyor</translation>
    </message>
    <message>
        <source>Skipped by the slideshow: %1</source>
        <translation>Slayt gösterisinin atladıkları: %1</translation>
    </message>
    <message>
        <source>Slayt Se&amp;çenekleri</source>
        <translation>Slayt Se&amp;çenekleri</translation>
    </message>
    <message>
        <source>&amp;Aralık</source>
        <translation>&amp;Aralık</translation>
    </message>
    <message>
        <source>Slayt G&amp;österisi</source>
        <translation>Slayt G&amp;österisi</translation>
    </message>
    <message>
        <source>%1 saniye</source>
        <translation>%1 saniye</translation>
    </message>
    <message>
        <source>&amp;Döngü</source>
        <translation>&amp;Döngü</translation>
    </message>
    <message>
        <source>&amp;Karıştır</source>
        <translation>&amp;Karıştır</translation>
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
        <translation>%1 (çözülen %2)</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%%1</translation>
    </message>
    <message>
        <source>%1 (not saved)</source>
        <translation>%1 (kaydedilmedi)</translation>
    </message>
    <message>
        <source>page %1 / %2</source>
        <translation>sayfa %1 / %2</translation>
    </message>
    <message>
        <source>frame %1 / %2</source>
        <translation>kare %1 / %2</translation>
    </message>
    <message>
        <source>Decoding cancelled</source>
        <translation>Çözme iptal edildi</translation>
    </message>
    <message>
        <source>%p%</source>
        <translation>%%p</translation>
    </message>
    <message>
        <source>One photo with %1</source>
        <translation>%1 ile tek fotoğraf</translation>
    </message>
    <message>
        <source>%1 (embedded preview %2)</source>
        <translation>%1 (gömülü önizleme %2)</translation>
    </message>
</context>
<context>
    <name>TThumbnailService</name>
    <message>
        <source>The file cannot be read</source>
        <translation>Dosya okunamıyor</translation>
    </message>
    <message>
        <source>The file holds no picture that can be shown</source>
        <translation>Dosyada gösterilebilecek bir resim yok</translation>
    </message>
</context>
<context>
    <name>TValueLabel</name>
    <message>
        <source>Copy</source>
        <translation>Kopyala</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>Tümünü Kopyala</translation>
    </message>
</context>
<context>
    <name>TViewCommands</name>
    <message>
        <source>&amp;Görünüm</source>
        <translation>&amp;Görünüm</translation>
    </message>
    <message>
        <source>Sayda&amp;mlık Arka Planı</source>
        <translation>Sayda&amp;mlık Arka Planı</translation>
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
        <source>Sonraki Say&amp;fa</source>
        <translation>Sonraki Say&amp;fa</translation>
    </message>
    <message>
        <source>Ön&amp;ceki Sayfa</source>
        <translation>Ön&amp;ceki Sayfa</translation>
    </message>
    <message>
        <source>&amp;Oynat/Duraklat</source>
        <translation>&amp;Oynat/Duraklat</translation>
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
        <source>&amp;Dama Tahtası</source>
        <translation>&amp;Dama Tahtası</translation>
    </message>
    <message>
        <source>&amp;Siyah</source>
        <translation>&amp;Siyah</translation>
    </message>
    <message>
        <source>&amp;Beyaz</source>
        <translation>&amp;Beyaz</translation>
    </message>
    <message>
        <source>&amp;Ham Görüntüyü Geliştir</source>
        <translation>&amp;Ham Görüntüyü Geliştir</translation>
    </message>
    <message>
        <source>Ham Görüntüleri Her Zaman Gel&amp;iştir</source>
        <translation>Ham Görüntüleri Her Zaman Gel&amp;iştir</translation>
    </message>
</context>
<context>
    <name>ThumbnailMaker</name>
    <message>
        <source>The picture is too large for a thumbnail: its %1 × %2 pixels need %3 MiB to decode, more than the %4 MiB a thumbnail may take</source>
        <translation>Resim küçük resim için çok büyük: %1 × %2 pikselinin çözülmesi %3 MiB gerektiriyor, bir küçük resmin alabileceği %4 MiB&apos;tan fazla</translation>
    </message>
</context>
<context>
    <name>ThumbnailerCommandLine</name>
    <message>
        <source>Usage: %1 -s SIZE INPUT OUTPUT</source>
        <translation>Kullanım: %1 -s BOYUT GİRDİ ÇIKTI</translation>
    </message>
    <message>
        <source>Makes the thumbnail of a picture file (JPEG, BMP, ICO, EMF or WMF) as a PNG, for the desktop&apos;s file managers.</source>
        <translation>Bir resim dosyasının (JPEG, BMP, ICO, EMF ya da WMF) küçük resmini, masaüstünün dosya yöneticileri için PNG olarak yapar.</translation>
    </message>
    <message>
        <source>The thumbnail&apos;s longer side at most, in pixels.</source>
        <translation>Küçük resmin uzun kenarı en çok, piksel olarak.</translation>
    </message>
    <message>
        <source>The picture file: a path or a file:// URI.</source>
        <translation>Resim dosyası: bir yol ya da file:// adresi.</translation>
    </message>
    <message>
        <source>The PNG file to write.</source>
        <translation>Yazılacak PNG dosyası.</translation>
    </message>
    <message>
        <source>An input and an output file are needed.</source>
        <translation>Bir girdi ve bir çıktı dosyası gerekli.</translation>
    </message>
    <message>
        <source>The size (-s SIZE) must be a positive number of pixels.</source>
        <translation>Boyut (-s BOYUT) pozitif bir piksel sayısı olmalı.</translation>
    </message>
</context>
<context>
    <name>Wallpaper</name>
    <message>
        <source>The desktop&apos;s background settings (%1) are not installed</source>
        <translation>Masaüstünün arka plan ayarları (%1) yüklü değil</translation>
    </message>
    <message>
        <source>The desktop&apos;s background setting %1 cannot be changed</source>
        <translation>Masaüstünün %1 arka plan ayarı değiştirilemiyor</translation>
    </message>
    <message>
        <source>The desktop refused the picture</source>
        <translation>Masaüstü resmi kabul etmedi</translation>
    </message>
    <message>
        <source>No desktop portal sets the background here, and the program does not know how this desktop (%1) keeps it</source>
        <translation>Burada arka planı ayarlayan bir masaüstü portalı yok ve program bu masaüstünün (%1) arka planı nasıl tuttuğunu bilmiyor</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>bilinmiyor</translation>
    </message>
    <message>
        <source>The Xfce desktop keeps no background picture to change</source>
        <translation>Xfce masaüstünde değiştirilecek bir arka plan resmi yok</translation>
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
