#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QUuid>
#include <QVariantList>

// What another program does to a database file, through a connection of its own on the test's
// thread, beside the program's connections.

// Another program's write lock on a database file (BEGIN IMMEDIATE), held for the object's
// life: the program's writes to that file wait on SQLite's busy timeout meanwhile.
class FileWriteHold final {
public:
    explicit FileWriteHold(const QString& path)
        : _name(QStringLiteral("hold-") + QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    ~FileWriteHold() {
        {
            QSqlDatabase db = QSqlDatabase::database(_name);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(_name);
    }
    FileWriteHold(const FileWriteHold&) = delete;
    FileWriteHold& operator=(const FileWriteHold&) = delete;

private:
    QString _name;
};

// The first column of each row that `sql` gives on the file at `path`, read as another program
// would; empty when the file cannot be read.
inline QVariantList readAsAnotherProgram(const QString& path, const QString& sql,
                                         const QVariantList& args = {}) {
    const QString name = QStringLiteral("read-") + QUuid::createUuid().toString();
    QVariantList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& arg : args) {
                query.addBindValue(arg);
            }
            if (query.exec()) {
                while (query.next()) {
                    values << query.value(0);
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}
