// SPDX-License-Identifier: GPL-2.0-or-later
// The listed files as a model: batches that add rows and move every row to its place with the
// views' indexes, paths under the folder and sub-folders, a complete listing in place of the rows
// shown, rows taken out for good, and the memory a file costs.

#include "browse/FileListModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

// A batch of files in the folder listed, or in its sub-folder when the name has a "/".
TFileTable Batch(const QStringList& paths, const QStringList& folders = {})
{
    TFileTable files;
    for (const QString& folder : folders)
        files.AddFolder(folder);
    for (const QString& path : paths) {
        TFileRecord record;
        const qsizetype slash = path.lastIndexOf(u'/');
        record.Folder = uint16_t(slash < 0 ? 0 : folders.indexOf(path.left(slash)) + 1);
        files.Add(QStringView(path).sliced(slash + 1), record);
    }
    return files;
}

QStringList Rows(const TFileListModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.Count(); ++row)
        rows << model.RelativePathOf(row);
    return rows;
}

} // namespace

TEST(FileListModel, BatchesAddRowsAndMoveThemToTheirPlacesWithTheViewsIndexes)
{
    TFileListModel model;
    model.SetFolder(QStringLiteral("/f"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.Grow(Batch({ "z.jpg", "y.jpg" }), { 1, 0 });
    const QPersistentModelIndex z = model.index(1);
    ASSERT_EQ(z.data().toString(), "z.jpg");
    model.Grow(Batch({ "a.jpg", "b.jpg" }), { 2, 3, 1, 0 });
    EXPECT_EQ(Rows(model), QStringList({ "a.jpg", "b.jpg", "y.jpg", "z.jpg" }));
    EXPECT_EQ(z.row(), 3) << "a view's selection follows its file";
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(model.RowOf(u"b.jpg"), 1);
    EXPECT_EQ(model.PathOf(0), "/f/a.jpg");
    EXPECT_EQ(model.data(model.index(0), TFileListModel::PathRole).toString(), "/f/a.jpg");
}

// A RAW file shown alone gives way to its JPEG's entry when that comes in a later batch, and is
// found by its name; the entry loses it when the RAW goes.
TEST(FileListModel, ARawFileWhoseJpegComesLaterJoinsItsEntry)
{
    TFileListModel model;
    model.SetFolder(QStringLiteral("/f"));
    model.Grow(Batch({ "b.cr2", "c.jpg" }), { 0, 1 });
    EXPECT_EQ(Rows(model), QStringList({ "b.cr2", "c.jpg" }));
    const QPersistentModelIndex c = model.index(1);
    model.Grow(Batch({ "b.jpg" }), { 2, 1 }, { { 2, 0 } });
    EXPECT_EQ(Rows(model), QStringList({ "b.jpg", "c.jpg" }));
    EXPECT_EQ(c.row(), 1);
    EXPECT_EQ(model.RowOf(u"b.cr2"), 0) << "the RAW's name finds its entry";
    EXPECT_EQ(model.CompanionOf(0), "/f/b.cr2");
    EXPECT_TRUE(model.data(model.index(0), TFileListModel::CompanionRole).toBool());
    EXPECT_EQ(model.MarkOf(0), "RAW");
    EXPECT_EQ(model.CompanionOf(1), QString());
    EXPECT_TRUE(model.DropCompanion(0));
    EXPECT_EQ(model.CompanionOf(0), QString());
    EXPECT_EQ(model.RowOf(u"b.cr2"), -1);
}

TEST(FileListModel, SubFoldersNameTheirFilesPathsAndTooltips)
{
    TFileListModel model;
    model.SetFolder(QStringLiteral("/"));
    model.Grow(Batch({ "x.jpg", "2024/x.jpg", "2024/jan/x.jpg" }, { "2024", "2024/jan" }), { 0, 1, 2 });
    EXPECT_EQ(model.RowOf(u"2024/jan/x.jpg"), 2);
    EXPECT_EQ(model.RowOf(u"2024/x.jpg"), 1);
    EXPECT_EQ(model.RowOf(u"x.jpg"), 0);
    EXPECT_EQ(model.RowOf(u"2025/x.jpg"), -1);
    EXPECT_EQ(model.RowOf(u"2024/y.jpg"), -1);
    EXPECT_EQ(model.PathOf(2), "/2024/jan/x.jpg");
    EXPECT_EQ(model.data(model.index(2), Qt::DisplayRole).toString(), "x.jpg");
    EXPECT_EQ(model.data(model.index(2), Qt::ToolTipRole).toString(), "2024/jan");
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());
}

TEST(FileListModel, AListingInPlaceOfTheRowsKeepsTheirNumbersAsFarAsTheyGo)
{
    TFileListModel model;
    model.Grow(Batch({ "a.jpg", "b.jpg", "c.jpg" }), { 0, 1, 2 });
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const TFileListModel::TListing before = model.Replace(Batch({ "b.jpg", "d.jpg" }), { 0, 1 });
    EXPECT_EQ(before.Files.Count(), 3);
    EXPECT_EQ(Rows(model), QStringList({ "b.jpg", "d.jpg" }));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2) << "only the rows past the new end";
    EXPECT_EQ(changed.size(), 1);
    model.Replace(Batch({ "a.jpg", "b.jpg", "c.jpg", "d.jpg" }), { 3, 2, 1, 0 });
    EXPECT_EQ(Rows(model), QStringList({ "d.jpg", "c.jpg", "b.jpg", "a.jpg" }));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(reset.size(), 0) << "a view keeps its place";
    EXPECT_EQ(model.RowOf(u"a.jpg"), 3);
}

TEST(FileListModel, RowsTakenOutStayOutWhenTheListingGoesOn)
{
    TFileListModel model;
    model.Grow(Batch({ "a.jpg", "b.jpg", "c.jpg" }), { 0, 1, 2 });
    model.RemoveRows({ 1 });
    EXPECT_EQ(Rows(model), QStringList({ "a.jpg", "c.jpg" }));
    EXPECT_EQ(model.RowOf(u"b.jpg"), -1);
    EXPECT_EQ(model.RowOf(u"c.jpg"), 1);
    model.Grow(Batch({ "0.jpg" }), { 3, 0, 1, 2 });
    EXPECT_EQ(Rows(model), QStringList({ "0.jpg", "a.jpg", "c.jpg" }));
}

// Each file's record, its row and order entries and its index slots, beside its name: some 50
// bytes. A string or an object a file would be more than twice that.
TEST(FileListModel, AFileCostsFarLessThanAHundredBytesBesideItsName)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep allocations of their own";
#endif
    constexpr int Files = 100'000;
    // Small blocks and those mapped apart.
    const auto held = [] { return int64_t(mallinfo2().uordblks + mallinfo2().hblkhd); };
    const int64_t before = held();
    {
        TFileListModel model;
        model.SetFolder(QStringLiteral("/photos"));
        int next = 0;
        for (int batch = 0; batch < 4; ++batch) {
            TFileTable files;
            for (int f = 1; f <= 9; ++f)
                files.AddFolder(QStringLiteral("2024/%1").arg(f, 2, 10, QChar(u'0')));
            for (int i = 0; i < Files / 4; ++i, ++next) {
                TFileRecord record;
                record.Folder = uint16_t(next % 10);
                files.Add(QStringLiteral("IMG_%1.jpg").arg(next, 6, 10, QChar(u'0')), record);
            }
            std::vector<uint32_t> order(static_cast<size_t>(next));
            for (int i = 0; i < next; ++i)
                order[size_t(i)] = uint32_t(i);
            model.Grow(std::move(files), std::move(order));
        }
        model.Squeeze();
        ASSERT_EQ(model.Count(), Files);
        const double perFile = double(held() - before - model.Files().NameBytes()) / Files;
        RecordProperty("bytes_a_file", QString::number(perFile, 'f', 1).toStdString());
        EXPECT_LT(perFile, 100);
        EXPECT_GT(perFile, 32) << "at least the record";
    }
}
