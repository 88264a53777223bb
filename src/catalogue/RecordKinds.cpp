/*
 * Builds the five descriptions by which one record form class behaves as a picture, video, music,
 * sound or document form. The builder for each kind starts from the struct's defaults and fills in
 * texts, sizes, grid columns and rule switches; video, music and sound share a common base first.
 * Column names are looked up in the kind table, so the texts here never name a database field. The
 * finished rows are made together on the first lookup and handed out by constant reference from
 * then on. Two message helpers combine a row's wording with what a check found.
 */
#include "catalogue/RecordKinds.h"

#include <array>

namespace {

// Each byte becomes one character, so the literals passed here must stay within Latin-1; a UTF-8
// accent would turn into two characters.
QString S(const char* s) { return QString::fromLatin1(s); }

// Grid columns from letters: L list, N name, P path, D description,
// S search word, G group, U last updated.
std::vector<ModelColumn> grid(const ItemKind& k, std::initializer_list<std::pair<char, const char*>> cols) {
  // Columns keep the order of the letters in the call: picture and music put the path before the
  // description, the other kinds after it. A letter the switch does not know leaves the field name
  // empty but still adds a column.
  std::vector<ModelColumn> v;
  for (const auto& [c, header] : cols) {
    QString field;
    switch (c) {
      case 'L': field = k.itemListField; break;
      case 'N': field = k.itemNameField; break;
      case 'P': field = k.itemPathField; break;
      case 'D': field = k.itemDescField; break;
      case 'S': field = k.itemSearchField; break;
      case 'G': field = k.itemGroupField; break;
      case 'U': field = k.itemLastUpdatedField; break;
    }
    v.push_back({field, S(header)});
  }
  return v;
}

// The order is that of the struct's hints, Add to Help, and must not change, since a hint has no
// key but its position. With "Video" the first becomes "Add New Video Information Record".
QStringList mediaHints(const QString& w) {
  return {QStringLiteral("Add New %1 Information Record").arg(w),
          QStringLiteral("Delete Current %1 Information Record").arg(w),
          QStringLiteral("Edit %1 Information Record").arg(w),
          QStringLiteral("Save %1 Information Record").arg(w),
          QStringLiteral("Cancel New %1 Information Record").arg(w),
          QStringLiteral("Find %1 Information Record").arg(w),
          QStringLiteral("Help with %1 Information Record").arg(w)};
}

// The list label is passed whole because its wording does not follow from w: "Picture" goes with
// "Photo Album Name:". The other six are w plus a fixed ending, as in "Picture Location:". The
// order is that of Label2 to Label8.
QStringList labelsFor(const QString& w, const QString& listLabel) {
  return {listLabel,
          w + S(" Name:"),
          w + S(" Location:"),
          w + S(" Description:"),
          w + S(" Search Word:"),
          w + S(" Group / Priority:"),
          w + S(" Comments:")};
}

RecordFormKind picture() {
  const ItemKind& k = KindOf(Kind::Picture);
  RecordFormKind r;
  r.kind = Kind::Picture;
  r.variable = "PictInfo1";
  r.className = "TPictInfo1";
  r.caption = S("Add and Maintain Picture Information");
  r.height = 512;
  r.width = 782;
  r.messageWord = r.deleteWord = S("Picture");
  // Written out instead of taken from mediaHints, whose texts say "Delete Current" and "Cancel
  // New" where these do not. The seven must keep the same order.
  r.hints = {S("Add New Picture Information Record"),    S("Delete Picture Information Record"),
             S("Edit Picture Information Record"),       S("Save Picture Information Record"),
             S("Cancel Picture Information Record"),     S("Find Picture Information Record"),
             S("Help with Picture Information Record")};
  r.groupBoxName = S("CMBGROUP");
  r.priorityBoxName = S("CMBPRIORITY");
  r.remember = RememberChoice::OnClick;
  // A pointer to a member, not a copy of the text: whoever applies it to the globals reads the
  // album current at that moment, although this row is built once.
  r.currentList = &TGlobals::CurrentAlbum;
  r.helpPage = S("adding_and_maintaining_picture_info.htm");
  r.gridColumns = grid(k, {{'L', "Photo Album"}, {'N', "Picture Name"}, {'P', "Picture Path"}, {'D', "Description"},
                           {'S', "Search Word"}, {'G', "Group"}, {'U', "Last Updated"}});
  r.labels = labelsFor(S("Picture"), S("Photo Album Name:"));
  r.findPrompt = S("Enter approximate  Photo Album or Picture Name:");
  r.findHint = S("Find Photo Albums");
  r.pathDoubleClick = PathDoubleClick::LoadPicture;
  // Of the five kinds this one alone sets the flag; the others keep the default, false.
  r.askSaveAnyway = true;
  return r;
}

// The one kind with different words for checks and deletion, with reversed priorities and with web
// addresses allowed.
RecordFormKind document() {
  const ItemKind& k = KindOf(Kind::Document);
  RecordFormKind r;
  r.kind = Kind::Document;
  r.variable = "DocInfo1";
  r.className = "TDocInfo1";
  r.caption = S("Add and Maintain Document Information");
  r.height = 480;
  r.width = 800;
  // The check messages say "Text" while the delete question says "Document", so a missing name
  // reads "Text Name cannot be Blank. ".
  r.messageWord = S("Text");
  r.deleteWord = S("Document");
  r.hints = {S("Add New Document Information Record"),  S("Delete Current Document Information Record"),
             S("EditDocument Information Record"),      S("Save Document Information Record"),
             S("Cancel New Document Information Record"), S("Find Document Information Record"),
             S("Help with DocumentInformation Record")};
  r.groupBoxName = S("DBComboBox1");
  r.priorityBoxName = S("DBComboBox2");
  r.remember = RememberChoice::OnClick;
  r.priorityReversed = true;
  r.findCaseInsensitive = true;
  r.currentList = &TGlobals::CurrentDocList;
  r.helpPage = S("organizing_text_and_documents.htm");
  // No group column here, unlike the grids of the other four kinds.
  r.gridColumns = grid(k, {{'L', "List Name"}, {'N', "Document Name"}, {'D', "Description"}, {'P', "Path Name"},
                           {'S', "Search Word"}, {'U', "Last Updated"}});
  r.labels = labelsFor(S("Document"), S("Document List Name:"));
  r.findPrompt = S("Enter approximate Document Name:");
  r.findHint = S("Find Documents");
  r.pathDoubleClick = PathDoubleClick::FileDialog;
  r.dialogTitle = S("Open Text File, Document or Web Page");
  r.filterIndexes = {34};
  r.webAddressesAllowed = true;
  return r;
}

// The common part of video, music and sound. It leaves currentList null and gridColumns empty, so
// each caller has to set both; remember and pathDoubleClick stay at Never and Nothing unless the
// caller changes them.
RecordFormKind media(Kind kind, const char* variable, const char* className, const char* word, int height,
                     int width, const char* listLabel, const char* findPrompt, const char* findHint) {
  RecordFormKind r;
  r.kind = kind;
  r.variable = variable;
  r.className = className;
  r.caption = S("Add and Maintain %1 Information").arg(S(word));
  r.height = height;
  r.width = width;
  r.messageWord = r.deleteWord = S(word);
  r.hints = mediaHints(S(word));
  r.groupBoxName = S("CMBGROUP");
  r.priorityBoxName = S("CMBPRIORITY");
  r.helpPage = S("adding_and_changing_multimedia_info.htm");
  r.labels = labelsFor(S(word), S(listLabel));
  r.findPrompt = S(findPrompt);
  r.findHint = S(findHint);
  r.takesPlayerHandOver = true;
  return r;
}

// Keeps the base's Never and Nothing, so it needs no dialog title or filter indexes.
RecordFormKind video() {
  RecordFormKind r = media(Kind::Video, "VidInfo1", "TVidInfo1", "Video", 470, 770, "Video Play List Name:",
                           "Enter approximate Video Name:", "Find Videos");
  r.currentList = &TGlobals::CurrentVideoList;
  r.gridColumns = grid(KindOf(Kind::Video), {{'L', "Video List"}, {'N', ""}, {'D', "Description"}, {'P', "Path Name"},
                                             {'S', "Search Word"}, {'G', "Group"}, {'U', "Last Updated"}});
  return r;
}

RecordFormKind music() {
  RecordFormKind r = media(Kind::Music, "MusInfo1", "TMusInfo1", "Music", 484, 800, "Music Play List Name:",
                           "Enter approximate Music List Name:", "Find Music");
  r.currentList = &TGlobals::CurrentMusicList;
  r.gridColumns = grid(KindOf(Kind::Music), {{'L', "Music List"}, {'N', "Name"}, {'P', "Path"}, {'D', "Description"},
                                             {'S', "Search"}, {'G', "Group"}, {'U', "Last Updated"}});
  // The file dialog choice goes with the title and filter indexes below; a kind that selects it
  // should set all three. The remember choice stays at Never.
  r.pathDoubleClick = PathDoubleClick::FileDialog;
  r.dialogTitle = S("Open Music / MIDI File");
  r.filterIndexes = {26, 27, 29};
  return r;
}

RecordFormKind sound() {
  RecordFormKind r = media(Kind::Sound, "SndInfo1", "TSndInfo1", "Sound", 503, 770, "Sound Play List Name:",
                           "Enter approximate Sound Name:", "Find Sounds");
  r.currentList = &TGlobals::CurrentSoundList;
  r.gridColumns = grid(KindOf(Kind::Sound), {{'L', "Sound List"}, {'N', ""}, {'D', "Description"}, {'P', "Path Name"},
                                             {'S', ""}, {'G', "Group"}, {'U', "Last Updated"}});
  // The only kind that remembers on a double click; picture and document do so on a click.
  r.remember = RememberChoice::OnDoubleClick;
  r.findCaseInsensitive = true;
  r.pathDoubleClick = PathDoubleClick::FileDialog;
  r.dialogTitle = S("Open Sound / Wave File");
  r.filterIndexes = {26, 27, 29};
  return r;
}

}  // namespace

// The rows are built inside the function, at the first call, so KindOf is not needed during
// program start-up. They live until the program ends, which lets a form keep the returned
// reference as a member.
const RecordFormKind& RecordFormKindOf(Kind k) {
  // Indexed like ItemKinds(): picture, video, music, sound, document.
  static const std::array<RecordFormKind, 5> kinds = {picture(), video(), music(), sound(), document()};
  // The enum's numeric value is the index and is not range checked. A new or moved Kind value
  // needs the same change in the array above, or a form gets another kind's texts and rules.
  return kinds[size_t(k)];
}

// For a picture and "Path" this gives "Picture Path cannot be Blank. ". The closing blank is part
// of the text.
QString BlankMessage(const RecordFormKind& k, const QString& what) {
  return k.messageWord + QLatin1Char(' ') + what + QStringLiteral(" cannot be Blank. ");
}

// Uses messageWord as BlankMessage does, so a document gives "Text Path cannot be Found. " and a
// picture "  Picture Path cannot be Found. ".
QString NotFoundMessage(const RecordFormKind& k) {
  // The picture form's text begins with two blanks.
  const QString lead = k.kind == Kind::Picture ? QStringLiteral("  ") : QString();
  return lead + k.messageWord + QStringLiteral(" Path cannot be Found. ");
}
