// Page 0 ファイル: the save and sort flags, the data folder and the two sound files.
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char FilePage::kKeyboardOrder[] =
    "lstSave,cmbLvDefSelectPos,cmbLvAutoSort,chkDataFileDir,txtDataFileDir,comDataFileDir,"
    "chkNewMailSoundFile,txtNewMailSoundFile,comNewMailSoundFile,comNewMailSoundFile_P,"
    "chkExecEndSoundFile,txtExecEndSoundFile,comExecEndSoundFile,comExecEndSoundFile_P";

// Lays out two frames with fixed positions, then names the controls from the captions next to
// them. Positions count from the frame's own corner, which is why both frames begin their contents
// at 16.
FilePage::FilePage(QWidget* container) : Page(container, 0) {
  Kit k(this);
  QGroupBox* f0 = AddFrame(k.Frame(Indexed("Frame1", 0), U("保存箱、送信箱関係"), 2, 180));
  Kit a(f0);
  lstSave = a.CheckList("lstSave", 8, 16, 403, 72);
  QLabel* selectPos =
      a.Label("cmbLvDefSelectPos_Label", U("未読が無い場合の選択位置(v0.8.4～)"), 8, 94, 228);
  cmbLvDefSelectPos = a.Combo("cmbLvDefSelectPos", 240, 92, 171);
  // Ties the caption to its combo box, which Qt uses for the label's shortcut key and for
  // accessibility.
  selectPos->setBuddy(cmbLvDefSelectPos);
  QLabel* autoSort = a.Label("cmbLvAutoSort_Label", U("自動ソート方法(v0.8.4～)"), 8, 116, 228);
  cmbLvAutoSort = a.Combo("cmbLvAutoSort", 240, 114, 171);
  autoSort->setBuddy(cmbLvAutoSort);
  chkDataFileDir = a.Check("chkDataFileDir", U("データ保存先ディレクトリを指定"), 8, 136, 300);
  // Ends at 24 + 355 = 379, four before the button at 383.
  txtDataFileDir = a.Text("txtDataFileDir", 24, 155, 355);
  comDataFileDir = a.Button("comDataFileDir", "...", 383, 155, kPickW);

  // The first frame ends at 2 + 180 = 182, so this one starts at 184; making the first taller
  // means moving this one down.
  QGroupBox* f1 = AddFrame(k.Frame(Indexed("Frame1", 1), U("Wavファイル"), 184, 98));
  Kit b(f1);
  chkNewMailSoundFile =
      b.Check("chkNewMailSoundFile", U("メール到着時に鳴らすwavファイルを指定"), 8, 16, 395);
  // 32 narrower than the data folder's box, to make room for a second button: the box ends at 347
  // and the buttons stand at 351 and 383.
  txtNewMailSoundFile = b.Text("txtNewMailSoundFile", 24, 34, 323);
  comNewMailSoundFile = b.Button("comNewMailSoundFile", "...", 351, 34, kPickW);
  comNewMailSoundFile_P = b.Button("comNewMailSoundFile_P", U("♪"), 383, 34, kPickW);
  chkExecEndSoundFile =
      b.Check("chkExecEndSoundFile", U("実行終了時に鳴らすwavファイルを指定"), 8, 56, 395);
  txtExecEndSoundFile = b.Text("txtExecEndSoundFile", 24, 74, 323);
  comExecEndSoundFile = b.Button("comExecEndSoundFile", "...", 351, 74, kPickW);
  comExecEndSoundFile_P = b.Button("comExecEndSoundFile_P", U("♪"), 383, 74, kPickW);

  // The list has no caption of its own, so the frame's title names it.
  NameAfter(lstSave, f0->title());
  NameAfter(cmbLvDefSelectPos, selectPos->text());
  NameAfter(cmbLvAutoSort, autoSort->text());
  NameAfter(txtDataFileDir, chkDataFileDir->text());
  NameBeside(comDataFileDir, txtDataFileDir);
  // The check box above serves as the caption of the path box, which has no label.
  NameAfter(txtNewMailSoundFile, chkNewMailSoundFile->text());
  NameBeside(comNewMailSoundFile, txtNewMailSoundFile);
  // Both buttons of a sound row refer to the same path box, so the box is named first.
  NameBeside(comNewMailSoundFile_P, txtNewMailSoundFile);
  NameAfter(txtExecEndSoundFile, chkExecEndSoundFile->text());
  NameBeside(comExecEndSoundFile, txtExecEndSoundFile);
  NameBeside(comExecEndSoundFile_P, txtExecEndSoundFile);
}

}  // namespace pages
