-- The ten list and item tables every catalogue and every package holds.
-- Generated layout: column order is part of the file format (packages copy
-- columns by position). Text widths are enforced: an over-long text is refused.

CREATE TABLE "PhotoAlbum" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "PhotoAlbum" TEXT CHECK(length("PhotoAlbum") <= 25),
  "PhotoAlbumDesc" TEXT CHECK(length("PhotoAlbumDesc") <= 150),
  "PhotoAlbumIconPath" TEXT CHECK(length("PhotoAlbumIconPath") <= 250),
  "PhotoAlbumComments" TEXT,
  "DateCreated" DATETIME,
  "DateLastUpdated" DATETIME
);

CREATE INDEX "PhotoAlbum_Name" ON "PhotoAlbum" ("PhotoAlbum" COLLATE NOCASE);

CREATE TABLE "VideoLists" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "VideoListName" TEXT CHECK(length("VideoListName") <= 25),
  "VideoListDesc" TEXT CHECK(length("VideoListDesc") <= 150),
  "VideoListIconPath" TEXT CHECK(length("VideoListIconPath") <= 250),
  "VideoListComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME
);

CREATE INDEX "VideoLists_Name" ON "VideoLists" ("VideoListName" COLLATE NOCASE);

CREATE TABLE "MusicLists" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "MusicListName" TEXT CHECK(length("MusicListName") <= 25),
  "MusicListDesc" TEXT CHECK(length("MusicListDesc") <= 150),
  "MusicListIconPath" TEXT CHECK(length("MusicListIconPath") <= 250),
  "MusicListComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME
);

CREATE INDEX "MusicLists_Name" ON "MusicLists" ("MusicListName" COLLATE NOCASE);

CREATE TABLE "SoundLists" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "SoundListName" TEXT CHECK(length("SoundListName") <= 25),
  "SoundListDesc" TEXT CHECK(length("SoundListDesc") <= 150),
  "SoundListIconPath" TEXT CHECK(length("SoundListIconPath") <= 250),
  "SoundListComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME
);

CREATE INDEX "SoundLists_Name" ON "SoundLists" ("SoundListName" COLLATE NOCASE);

CREATE TABLE "TextLists" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "TextListName" TEXT CHECK(length("TextListName") <= 25),
  "TextListDesc" TEXT CHECK(length("TextListDesc") <= 150),
  "TextListIconPath" TEXT CHECK(length("TextListIconPath") <= 250),
  "TextListComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME
);

CREATE INDEX "TextLists_Name" ON "TextLists" ("TextListName" COLLATE NOCASE);

CREATE TABLE "Pictures" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "PhotoAlbum" TEXT CHECK(length("PhotoAlbum") <= 25),
  "PictureName" TEXT CHECK(length("PictureName") <= 50),
  "PictFileName" TEXT CHECK(length("PictFileName") <= 50),
  "PictPathName" TEXT CHECK(length("PictPathName") <= 250),
  "PictDesc" TEXT CHECK(length("PictDesc") <= 150),
  "PictSearch1" TEXT CHECK(length("PictSearch1") <= 50),
  "PictGroup" TEXT CHECK(length("PictGroup") <= 50),
  "FileType" TEXT CHECK(length("FileType") <= 25),
  "PictComments" TEXT,
  "DateCreated" DATETIME,
  "DateLastUpdated" DATETIME,
  "Picture" BLOB,
  "SDateCreated" TEXT CHECK(length("SDateCreated") <= 25),
  "PictureSize" INTEGER
);

CREATE INDEX "Pictures_List" ON "Pictures" ("PhotoAlbum" COLLATE NOCASE, "PictureName" COLLATE NOCASE);

CREATE INDEX "Pictures_Name" ON "Pictures" ("PictureName" COLLATE NOCASE);

CREATE TABLE "Videos" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "VideoList" TEXT CHECK(length("VideoList") <= 25),
  "VideoName" TEXT CHECK(length("VideoName") <= 50),
  "VideoFileName" TEXT CHECK(length("VideoFileName") <= 50),
  "VideoPathName" TEXT CHECK(length("VideoPathName") <= 250),
  "VideoDesc" TEXT CHECK(length("VideoDesc") <= 150),
  "VideoSearch1" TEXT CHECK(length("VideoSearch1") <= 50),
  "VideoGroup" TEXT CHECK(length("VideoGroup") <= 50),
  "FileType" TEXT CHECK(length("FileType") <= 25),
  "VideoComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME,
  "SDateCreated" TEXT CHECK(length("SDateCreated") <= 25),
  "FileSize" INTEGER
);

CREATE INDEX "Videos_List" ON "Videos" ("VideoList" COLLATE NOCASE, "VideoName" COLLATE NOCASE);

CREATE INDEX "Videos_Name" ON "Videos" ("VideoName" COLLATE NOCASE);

CREATE TABLE "Music" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "MusicList" TEXT CHECK(length("MusicList") <= 25),
  "MusicName" TEXT CHECK(length("MusicName") <= 50),
  "MusicFileName" TEXT CHECK(length("MusicFileName") <= 50),
  "MusicPathName" TEXT CHECK(length("MusicPathName") <= 250),
  "MusicDesc" TEXT CHECK(length("MusicDesc") <= 150),
  "MusicSearch1" TEXT CHECK(length("MusicSearch1") <= 50),
  "MusicGroup" TEXT CHECK(length("MusicGroup") <= 50),
  "FileType" TEXT CHECK(length("FileType") <= 25),
  "MusicComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME,
  "SDateCreated" TEXT CHECK(length("SDateCreated") <= 25),
  "FileSize" INTEGER
);

CREATE INDEX "Music_List" ON "Music" ("MusicList" COLLATE NOCASE, "MusicName" COLLATE NOCASE);

CREATE INDEX "Music_Name" ON "Music" ("MusicName" COLLATE NOCASE);

CREATE TABLE "Sounds" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "SoundList" TEXT CHECK(length("SoundList") <= 25),
  "SoundName" TEXT CHECK(length("SoundName") <= 50),
  "SoundFileName" TEXT CHECK(length("SoundFileName") <= 50),
  "SoundPathName" TEXT CHECK(length("SoundPathName") <= 250),
  "SoundDesc" TEXT CHECK(length("SoundDesc") <= 150),
  "SoundSearch1" TEXT CHECK(length("SoundSearch1") <= 50),
  "SoundGroup" TEXT CHECK(length("SoundGroup") <= 50),
  "FileType" TEXT CHECK(length("FileType") <= 25),
  "SoundComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME,
  "SDateCreated" TEXT CHECK(length("SDateCreated") <= 25),
  "FileSize" INTEGER
);

CREATE INDEX "Sounds_List" ON "Sounds" ("SoundList" COLLATE NOCASE, "SoundName" COLLATE NOCASE);

CREATE INDEX "Sounds_Name" ON "Sounds" ("SoundName" COLLATE NOCASE);

CREATE TABLE "TextFile" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "TextList" TEXT CHECK(length("TextList") <= 25),
  "TextName" TEXT CHECK(length("TextName") <= 50),
  "TextFileName" TEXT CHECK(length("TextFileName") <= 50),
  "TextPathName" TEXT CHECK(length("TextPathName") <= 250),
  "TextDesc" TEXT CHECK(length("TextDesc") <= 150),
  "TextSearch1" TEXT CHECK(length("TextSearch1") <= 50),
  "TextGroup" TEXT CHECK(length("TextGroup") <= 50),
  "FileType" TEXT CHECK(length("FileType") <= 25),
  "TextComments" TEXT,
  "DateCreated" DATETIME,
  "LastDateUpdated" DATETIME,
  "SDateCreated" TEXT CHECK(length("SDateCreated") <= 25),
  "FileSize" INTEGER
);

CREATE INDEX "TextFile_List" ON "TextFile" ("TextList" COLLATE NOCASE, "TextName" COLLATE NOCASE);

CREATE INDEX "TextFile_Name" ON "TextFile" ("TextName" COLLATE NOCASE);
