/*
 * Holds the help's page files and topics, with the rules the help window applies to them. A topic
 * names its page by a number counted from 1, and TopicPages turns these numbers into file names.
 * TopicTitles and TopicPages walk the same topic list, so one row number serves for both: the
 * window fills its list box from the titles, finds a row with FindTopic as the user types, and
 * opens the page at that row. The remaining functions correct stored window bounds, build the
 * caption and find a page file whatever the case of its name. None of them needs a window.
 */
#include "shell/HelpTopics.h"

namespace help {

// A page's number is its place in this list, and the topics refer to it by that number. Inserting
// or removing a file in the middle shifts the numbers after it and sends topics to wrong pages, so
// a new file belongs at the end. The number behind each entry is only a comment and has to be kept
// in step by hand.
const std::vector<QString>& HelpPageFiles() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<QString> pages = {
      QStringLiteral("About Pelmora.HTM"),  // 1
      QStringLiteral("adding object shapes to an image.htm"),  // 2
      QStringLiteral("Adding Text to Pictures and Images.htm"),  // 3
      QStringLiteral("Altering a Picture or Image.htm"),  // 4
      QStringLiteral("Altering Picture and Image Colors.htm"),  // 5
      QStringLiteral("Playing Multimedia Files.htm"),  // 6
      QStringLiteral("Converting a Batch of Files.htm"),  // 7
      QStringLiteral("Capture Screen.htm"),  // 8
      QStringLiteral("Copying Pictures and Selecting Areas.htm"),  // 9
      QStringLiteral("Collapse Folders.htm"),  // 10
      QStringLiteral("Select Computer from Network.htm"),  // 11
      QStringLiteral("Index.htm"),  // 12
      QStringLiteral("Converting to another Format.htm"),  // 13
      QStringLiteral("Copying a Batch of Files.htm"),  // 14
      QStringLiteral("Copying Picture and MultimediaFiles.htm"),  // 15
      QStringLiteral("Create a Blank Picture Frame.htm"),  // 16
      QStringLiteral("Creating a New Folder.htm"),  // 17
      QStringLiteral("Creating a Picture from many Pictures.htm"),  // 18
      QStringLiteral("Creating and Running Slide Shows.htm"),  // 19
      QStringLiteral("Creating and Unzipping Zip Files.htm"),  // 20
      QStringLiteral("Creating HTML Pages from Pictures.htm"),  // 21
      QStringLiteral("displaying pictures and multimedia files.htm"),  // 22
      QStringLiteral("distributing files.htm"),  // 23
      QStringLiteral("drawing on pictures and images.htm"),  // 24
      QStringLiteral("loading another program for a file.htm"),  // 25
      QStringLiteral("editing pictures and images.htm"),  // 26
      QStringLiteral("e-mail address list.htm"),  // 27
      QStringLiteral("sending files over the internet.htm"),  // 28
      QStringLiteral("file properties.htm"),  // 29
      QStringLiteral("finding multimedia files.htm"),  // 30
      QStringLiteral("printing picture files.htm"),  // 31
      QStringLiteral("installation of Pelmora.htm"),  // 32
      QStringLiteral("viewing pictures and multimedia on the internet.htm"),  // 33
      QStringLiteral("Welcome.htm"),  // 34
      QStringLiteral("Selecting Files for Pelmora.htm"),  // 35
      QStringLiteral("the multipicture viewer window.htm"),  // 36
      QStringLiteral("viewing images and pictures.htm"),  // 37
      QStringLiteral("setting Pelmora options.htm"),  // 38
      QStringLiteral("selecting folders fo a quick list.htm"),  // 39
      QStringLiteral("quick view of pictures in a folder.htm"),  // 40
      QStringLiteral("receiving pictures.htm"),  // 41
      QStringLiteral("refreshing the file list selection.htm"),  // 42
      QStringLiteral("rename multimedia files.htm"),  // 43
      QStringLiteral("renaming a batch of files.htm"),  // 44
      QStringLiteral("run the slide show.htm"),  // 45
      QStringLiteral("saving multimedia files.htm"),  // 46
      QStringLiteral("selecting picture files for the slide show.htm"),  // 47
      QStringLiteral("set program colors.htm"),  // 48
      QStringLiteral("setting slide show transitional features.htm"),  // 49
      QStringLiteral("twain select and acquire.htm"),  // 50
  };
  return pages;
}

// Several topics may share a page: "Brightness" and "Contrast" both carry 5. Each number must lie
// between 1 and the count of page files. The order of the entries matters to the search, which
// takes the first match: typing "create" selects "Create a Blank Picture Frame", because it stands
// before the other topics that begin so.
const std::vector<HelpTopic>& HelpTopics() {
  static const std::vector<HelpTopic> topics = {
      {QStringLiteral("About Pelmora"), 1},
      {QStringLiteral("Adding Geometric Shapes to a Picture"), 2},
      {QStringLiteral("Adding Text to Pictures"), 3},
      {QStringLiteral("Altering a Picture or Image"), 4},
      {QStringLiteral("Altering Picture or Image Colors"), 5},
      {QStringLiteral("Apply Effects to an Image"), 4},
      {QStringLiteral("Apply Spacial Filters to an Image"), 4},
      {QStringLiteral("AVI Files"), 6},
      {QStringLiteral("Batch Conversion of Files"), 7},
      {QStringLiteral("Brightness"), 5},
      {QStringLiteral("Capture Picture Screen"), 8},
      {QStringLiteral("Changing Picture Areas"), 9},
      {QStringLiteral("Collapse Folders Expansion"), 10},
      {QStringLiteral("Color Changes"), 5},
      {QStringLiteral("Color Saturation"), 5},
      {QStringLiteral("Computer Networks"), 11},
      {QStringLiteral("Contents"), 12},
      {QStringLiteral("Contrast"), 5},
      {QStringLiteral("Converting to another File Format"), 13},
      {QStringLiteral("Copying a batch of Files"), 14},
      {QStringLiteral("Copying Picture Areas"), 9},
      {QStringLiteral("Copying Pictures and Multimedia Files"), 15},
      {QStringLiteral("Copying Pictures and Selected Picture Areas"), 9},
      {QStringLiteral("Create a Blank Picture Frame"), 16},
      {QStringLiteral("Create a New Picture Frame"), 16},
      {QStringLiteral("Create a New Bitmap"), 16},
      {QStringLiteral("Create a New Folder"), 17},
      {QStringLiteral("Creating a Picture from other Pictures"), 18},
      {QStringLiteral("Createing and Running Slide Shows"), 19},
      {QStringLiteral("Creating and Unzipping Zip Files"), 20},
      {QStringLiteral("Creating HTML Pages from Pictures"), 21},
      {QStringLiteral("Displaying Pictures and Images"), 22},
      {QStringLiteral("Distributing Files"), 23},
      {QStringLiteral("Drawing on Pictures and Images"), 24},
      {QStringLiteral("Editing and Viewing Files with other Programs"), 25},
      {QStringLiteral("Editing Pictures and Images"), 26},
      {QStringLiteral("E-Mail Address Book"), 27},
      {QStringLiteral("E-Mail Address List"), 27},
      {QStringLiteral("E-Mail Files over the Internet"), 28},
      {QStringLiteral("File Format Conversion"), 13},
      {QStringLiteral("File Properties"), 29},
      {QStringLiteral("Finding Multimedia Files"), 30},
      {QStringLiteral("Finding Pictures and Images"), 30},
      {QStringLiteral("Flip an Images"), 4},
      {QStringLiteral("Fonts"), 3},
      {QStringLiteral("Gamma Correct"), 5},
      {QStringLiteral("HTML Pages from Pictures"), 21},
      {QStringLiteral("Hue"), 5},
      {QStringLiteral("Image Grey Scale"), 5},
      {QStringLiteral("Image Half Tone"), 5},
      {QStringLiteral("Image Hue"), 5},
      {QStringLiteral("Image/Picture File Print"), 31},
      {QStringLiteral("Installation"), 32},
      {QStringLiteral("Intensity Correct"), 5},
      {QStringLiteral("Internet Files"), 33},
      {QStringLiteral("Internet Multimedia"), 33},
      {QStringLiteral("Internet Pictures"), 33},
      {QStringLiteral("Internet Videos"), 33},
      {QStringLiteral("Introduction"), 34},
      {QStringLiteral("Invert Color"), 5},
      {QStringLiteral("LAN"), 11},
      {QStringLiteral("Loading another Program for a File"), 25},
      {QStringLiteral("M3U Files"), 6},
      {QStringLiteral("MAPI Send  File  Function"), 28},
      {QStringLiteral("MID Files"), 6},
      {QStringLiteral("MP3 Files"), 6},
      {QStringLiteral("MPG Files"), 6},
      {QStringLiteral("Multiple Sector Window"), 35},
      {QStringLiteral("Multimedia File Player"), 6},
      {QStringLiteral("MultiPicture Viewer Window"), 36},
      {QStringLiteral("Network of Computers"), 11},
      {QStringLiteral("New Picture Frame"), 16},
      {QStringLiteral("OLE with Mutimedia Files"), 25},
      {QStringLiteral("Pan an Image"), 37},
      {QStringLiteral("Picture and Image Editing"), 26},
      {QStringLiteral("Picture File Properties"), 29},
      {QStringLiteral("Pelmora Options"), 38},
      {QStringLiteral("Picture/Image Viewer Window"), 36},
      {QStringLiteral("Playing AVI, MID, MPG or MP3 Files"), 6},
      {QStringLiteral("Playing Multimedia Files"), 6},
      {QStringLiteral("Print Picture/Image Files"), 31},
      {QStringLiteral("Program Options"), 38},
      {QStringLiteral("Properties"), 29},
      {QStringLiteral("Quick Folder List"), 39},
      {QStringLiteral("Quick View of Pictures in a Folder"), 40},
      {QStringLiteral("Receiving Picture and Files"), 41},
      {QStringLiteral("Refreshing the File Selection List"), 42},
      {QStringLiteral("Removing Pelmora from your System"), 32},
      {QStringLiteral("Rename Files"), 43},
      {QStringLiteral("Rename Multimedia Files"), 43},
      {QStringLiteral("Renaming a Batch of Files"), 44},
      {QStringLiteral("Resize an Image"), 4},
      {QStringLiteral("Reverse an Image"), 5},
      {QStringLiteral("RMI Files"), 6},
      {QStringLiteral("Rotate an Image"), 4},
      {QStringLiteral("Run the Slide Show Presentation"), 45},
      {QStringLiteral("Saving Multimedia Files"), 46},
      {QStringLiteral("Screen Capture"), 8},
      {QStringLiteral("Selecting Files for Pelmora"), 35},
      {QStringLiteral("Selecting Picture Areas for Editing"), 9},
      {QStringLiteral("Selecting Pictures and Music for the Slide Show"), 47},
      {QStringLiteral("Sending Files over the Internet"), 28},
      {QStringLiteral("Set Image Back to Normal"), 37},
      {QStringLiteral("Set Program Colors"), 48},
      {QStringLiteral("Set up Folder Quick List"), 39},
      {QStringLiteral("Set Window Colors"), 48},
      {QStringLiteral("Setting Program Options"), 38},
      {QStringLiteral("Setting Slide Show Features"), 49},
      {QStringLiteral("Shapes on a picture"), 2},
      {QStringLiteral("Shear an Image"), 4},
      {QStringLiteral("Slide Show Creation"), 19},
      {QStringLiteral("Slide Show Effects"), 49},
      {QStringLiteral("Slide Show File"), 47},
      {QStringLiteral("Slide Show Images and Music"), 47},
      {QStringLiteral("Slide Show Picture Timing"), 49},
      {QStringLiteral("Slide Show Transitional Features"), 49},
      {QStringLiteral("Slide Shows"), 49},
      {QStringLiteral("Snap an Image"), 37},
      {QStringLiteral("Stretch an Image"), 37},
      {QStringLiteral("Table of Contents"), 12},
      {QStringLiteral("Text on Pictures"), 3},
      {QStringLiteral("ThumbNails"), 40},
      {QStringLiteral("Transitional Effects"), 49},
      {QStringLiteral("Twain Select and Acquire Files"), 50},
      {QStringLiteral("UnInstall Program"), 32},
      {QStringLiteral("Viewer Window"), 36},
      {QStringLiteral("Viewing Images and Pictures"), 37},
      {QStringLiteral("Viewing Multimedia Files"), 6},
      {QStringLiteral("WAV Files"), 6},
      {QStringLiteral("Welcome to Pelmora"), 34},
      {QStringLiteral("Working Folder List"), 39},
      {QStringLiteral("Zoom Image View"), 37},
  };
  return topics;
}

}  // namespace help

#include "core/Globals.h"

#include <QDir>
#include <QFileInfo>

namespace help {

// Gives one file name per topic, not per page, so a file shared by several topics appears several
// times.
QStringList TopicPages() {
  QStringList pages;
  // Page numbers start at 1 and the vector at 0: "Brightness" has page 5 and gets element 4,
  // "Altering Picture and Image Colors.htm". at() checks the range, so a wrong number in the topic
  // table throws std::out_of_range instead of reading past the list.
  for (const HelpTopic& t : HelpTopics()) pages << HelpPageFiles().at(t.page - 1);
  return pages;
}

// Must keep the order of TopicPages, since a row picked among the titles is used as an index into
// the pages. Sorting or filtering one of the two alone would open the wrong page.
QStringList TopicTitles() {
  QStringList titles;
  for (const HelpTopic& t : HelpTopics()) titles << t.title;
  return titles;
}

// Tests each value by itself and replaces one that is too large with a small default, not with the
// limit. The limits themselves still pass: a left of 1000 stays, 1001 becomes 100; a width of 2000
// stays, 2001 becomes 250. Only upper limits are tested, so smaller values are left alone.
void ClampHelpBounds(TGlobals& g) {
  if (g.HelpLeft > 1000) g.HelpLeft = 100;
  if (g.HelpTop > 1000) g.HelpTop = 100;
  if (g.HelpHeight > 2000) g.HelpHeight = 250;
  if (g.HelpWidth > 2000) g.HelpWidth = 250;
}

// Cuts the last four characters, which fits a dot and a three-letter extension: "Index.htm" gives
// "Help with Index", while "Index.html" would leave "Help with Index." with the dot. qMin is
// needed because chopped() must not be asked for more characters than there are; a name of three
// letters is cut to nothing. Folders in the path are kept in the caption.
QString HelpCaption(const QString& helpPage) { return QStringLiteral("Help with ") + helpPage.chopped(qMin(4, int(helpPage.size()))); }

// Returns a row in topics, or current when nothing fits. As the user types "co", "cont" and
// "contr", the rows go from 12 (Collapse Folders Expansion) to 16 (Contents) and 17 (Contrast); a
// further "x" matches nothing and stays on 17 if that is passed as current. The result can be -1
// when current is -1, so callers must test it.
int FindTopic(const QStringList& topics, const QString& typed, int current) {
  // An empty text would match the first topic in the loop anyway; this line also settles the case
  // of an empty list, where 0 would not be a valid row.
  if (typed.isEmpty()) return topics.isEmpty() ? current : 0;
  // left() returns the whole title when the typed text is longer, so "LANs" is compared with "LAN"
  // and does not match.
  for (int i = 0; i < topics.size(); ++i)
    if (topics[i].left(typed.size()).compare(typed, Qt::CaseInsensitive) == 0) return i;
  return current;
}

// Lets links and topics written in one letter case find files stored in another, which matters
// where the file system tells cases apart. With "Index.htm" asked for and "index.HTM" on the disk,
// the result is the folder's absolute path with "index.HTM". Only the file name is matched
// loosely; the folders must be spelled as they are on the disk.
QString ResolveHelpPage(const QString& path) {
  const QFileInfo fi(path);
  // An exact hit comes first: it spares reading the folder and wins over a file whose name differs
  // only in case.
  if (fi.exists()) return path;
  const QDir dir = fi.absoluteDir();
  // A folder that does not exist yields an empty list, so the loop is skipped and the path goes
  // back as it came.
  const QStringList entries = dir.entryList(QDir::Files);
  for (const QString& e : entries)
    if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(e);
  // The caller gets no sign of failure here; it notices the missing file when it tries to open it.
  return path;
}

}  // namespace help
