#include "app/RecentFileList.h"

#include "../child_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

TEST(SettingsFaults, ARecentListThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    CRecentFileList list;
    list.Add(QStringLiteral("/labels/first.slx"));
    QString where;
    ASSERT_TRUE(list.WriteList(&where));
    QFile file(where);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << where.toStdString();
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_TRUE(before.contains("first.slx"));

    const ChildResult r = RunWithFileSizeLimit(16, [&](int) {
        CRecentFileList more;
        more.ReadList();
        more.Add(QStringLiteral("/labels/a much longer name than the limit allows.slx"));
        return more.WriteList() ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1) << "a settings file that could not be written was reported as saved";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
