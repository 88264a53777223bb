-- The catalogue: lists, items, groups and slide shows.
-- Generated layout: column order is part of the file format (packages copy
-- columns by position). Text widths are enforced: an over-long text is refused.

.read CatalogTables.sql

CREATE TABLE "Groups" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "GroupName" TEXT CHECK(length("GroupName") <= 25),
  "GroupDesc" TEXT CHECK(length("GroupDesc") <= 150),
  "GroupComments" TEXT,
  "DateCreated" DATETIME,
  "DateLastUpdated" DATETIME
);

CREATE INDEX "Groups_Name" ON "Groups" ("GroupName" COLLATE NOCASE);

CREATE TABLE "SlideShowEffects" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "SlideShowName" TEXT CHECK(length("SlideShowName") <= 25),
  "SlideShowDesc" TEXT CHECK(length("SlideShowDesc") <= 150),
  "RDEFFECT_IDX" INTEGER,
  "TRANS_EFFECT" INTEGER,
  "TRANS_DELAY" INTEGER,
  "NUMB_SECS" INTEGER,
  "FRAME_COLOR" INTEGER,
  "FRAMEHEIGHT" INTEGER,
  "WINDOWBDR_CLR" INTEGER,
  "WINDOWBDR_WIDTH" INTEGER,
  "SLDSHWWINDPCT" INTEGER,
  "BBACKGROUND_CLR" INTEGER,
  "EBACKGROUND_CLR" INTEGER,
  "OMITFRAME_FLG" BOOLEAN,
  "SLDSHWSIZFLG" BOOLEAN,
  "DateTimeCreated" DATETIME,
  "DateLastUpdated" DATETIME
);

CREATE INDEX "SlideShowEffects_Name" ON "SlideShowEffects" ("SlideShowName" COLLATE NOCASE);

CREATE TABLE "SlideShowPictures" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "SlideShowName" TEXT CHECK(length("SlideShowName") <= 25),
  "PictFilePath" TEXT CHECK(length("PictFilePath") <= 250),
  "PictFileRecID" INTEGER,
  "DateCreated" DATETIME
);

CREATE INDEX "SlideShowPictures_Name" ON "SlideShowPictures" ("SlideShowName" COLLATE NOCASE);

CREATE TABLE "SlideShowMusic" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "SlideShowName" TEXT CHECK(length("SlideShowName") <= 25),
  "MusicFilePath" TEXT CHECK(length("MusicFilePath") <= 250),
  "MusicFileRecID" INTEGER,
  "DateCreated" DATETIME
);

CREATE INDEX "SlideShowMusic_Name" ON "SlideShowMusic" ("SlideShowName" COLLATE NOCASE);
