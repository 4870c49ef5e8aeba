// What a person finds without the README: a tooltip on every control, the help (F1) and the
// version information with the libraries and fonts the program uses.

#include "app/Unit1.h"

#include <QCheckBox>
#include "app/TextView.h"
#include "platform/Version.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The narrow text is read as UTF-8, and the widget is used unchecked, so it must exist.
void Tip(QWidget* widget, const char* text)
{
    widget->setToolTip(QString::fromUtf8(text));
}

// The help as HTML, shown by HelpExecute. In a raw string quotes and line breaks stand as typed,
// but a closing parenthesis followed by a double quote would end it, so the text must not contain
// that pair. Ampersands are written as HTML entities so that 変換(&W) shows with its key letter.
// Keys, file name endings and the text sizes 12, 1, 3, 6 are typed by hand here and again in
// AddToolTips, so a change has to reach both.
const char* const kHelpHtml = R"(
<h2>Tessarune の使い方</h2>
<p>画像を、ブロックごとに濃さと傾きの合う全角文字を並べた「文字の絵」にします。</p>
<h3>Ascii変換 (画像のページ)</h3>
<ul>
<li>一覧から画像を選ぶか、「ファイル」→「開く...」(Ctrl+O) でどのフォルダの画像でも開けます。ウィンドウへのドロップでも開きます。</li>
<li>一覧に出るのは BMP と JPEG (*.bmp;*.jpg;*.jpeg) です。「ファイル」→「すべての画像を表示」を選ぶと、PNG、GIF、WebP、TIFF、PNM (*.pbm など) も一覧に出ます。この選択は次に起動したときも続きます。</li>
<li>「ファイル」→「フォルダを開く...」(Ctrl+Shift+O) で作業するフォルダを選びます。一覧はそのフォルダを表示し、変換した文字データや書き出した画像もそこに保存します。「最近使ったフォルダ」から前のフォルダに戻れます。書き出した画像 (名前_P.Jpg) は、「書き出した画像も一覧に表示」を選ばない限り一覧に出ません。</li>
<li>数値の箱はブロックの大きさ (画素) です。横の欄に、できる文字の絵の桁数 x 行数が出ます。</li>
<li>「横の文字数」には、できる文字の絵の横の文字数を入れます。その幅に収まるいちばん小さいブロックを選びます。上向きの矢印で次に広い絵、下向きの矢印で次に狭い絵になります。</li>
<li>画像の上の「画像」「文字絵」「並べて」で、画像だけ、変換するとできる文字の絵だけ、両方を並べて、のどれを表示するか選びます。文字の絵はブロックの大きさや設定を変えるとすぐ描き直します。「拡大鏡」を押すと、文字の絵の上でポインタのまわりの文字を読める大きさで表示します。</li>
<li>「変換(&amp;W)」で変換し、「文字データ」のページに文字の絵を表示します。手で直した文字データがあるときは、先に保存するか尋ねます。</li>
<li>「終了(&amp;X)」または「ファイル」→「終了」(Ctrl+Q) でプログラムを終了します。保存していない作業があれば尋ねます。</li>
</ul>
<h3>文字データ (文書のページ)</h3>
<ul>
<li>一覧から文字データ (*.txt) を開きます。保存していない変更があれば、開く前に尋ねます。</li>
<li>文字の上で右クリックすると、前残す・後残す (先に短くした行で切る位置の印を付けます。後残すは2行)、保存 (Ctrl+S)、新規保存、元に戻す (Ctrl+Z)、やり直し (Ctrl+Y) があります。キーのある項目には、メニューにそのキーが出ます。</li>
<li>「名前を付けて保存...」(Ctrl+Shift+S) で好きな名前に保存できます (Shift-JIS、または UTF-8 の写し)。</li>
<li>「保存(&amp;S)」で JPEG の画像として書き出し、「印刷(&amp;P)」(または「ファイル」→「印刷...」) で印刷します。Shift を押しながら「保存(&amp;S)」を押すか「ファイル」の「書き出し...」を選ぶと、画像の大きさ、形式 (JPEG、PNG、PDF)、キャプションの有無を選んで書き出せます。印刷では、確認のあとでプリンタ、用紙、部数、向きを選びます。プリンタがないときは、文字の絵の横に PDF ファイル (名前.pdf) を作るように選ばれています。名前は印刷の画面で変えられます。「ファイル」の「印刷プレビュー...」で印刷される様子を見られます。右下の数字のボタンで文字の大きさを 12, 1, 3, 6 の順に変えます。Ctrl++ / Ctrl+- (Ctrl+ホイール) で拡大・縮小、Ctrl+0 でボタンの大きさに戻し、「全体」(Ctrl+9) で文字の絵全体が見える大きさにします。</li>
<li>「更新(&amp;R)」で文字データの一覧を読み直し、「戻る(&amp;B)」で画像のページに戻ります。</li>
<li>書き込んだファイルは、下の帯に場所とともに表示されます。</li>
</ul>
<h3>漢字分類</h3>
<p>入れた文字の濃さと傾きを測り、表 (漢字セット) に追加します。上の欄に文字を入れるか「貼付(&amp;P)」でクリップボードの文字を貼り付け、何文字めを測るか選び、傾きの図で向きを選んで「追加(&amp;A)」で表に追加します。「保存(&amp;S)」で漢字セットに保存します。</p>
<h3>漢字セットの作成</h3>
<p>「ファイル」→「漢字セットを作る...」で、新しい漢字セットを作るページを開きます (漢字分類のページの文字の欄に合言葉を入れて「保存(&amp;S)」を押しても開きます)。下のタブを押すと元のページに戻ります。「FileName」に作る漢字セットの名前を入れ、「現在のファイルのクリア」で表を空にし、文字を貼り付けて「分類」ですべて測り、「保存」で書き出します。「濃い記号も加える」を選ぶと、いちばん濃い文字より濃い記号 (■ ● など) も加えます。「太字で測る」を選ぶと、文字を太字で測ります (「太字で描く」絵のための表)。「「半角ファイル」作成」の「英数記号」「片仮名」は、今は何もしません。</p>
<h3>設定</h3>
<p>使う漢字セット、「文字データの保存」(保存しない・保存する: 変換した文字データを画像の横に保存するか)、「文字数の調整」(自動調整・しない: 画像の大きさに合わせてブロックの大きさの範囲を決めるか)、「文字の選び方」(標準・精密)、「濃淡の幅」(表のまま・最大)、「太字で描く」を選び、「設定の更新」で有効にします。有効にしていない設定は、閉じるときに尋ねます。</p>
<p>詳しくは man tessarune と man tessarune-cli を参照してください。</p>
)";

// A help window of its own beside the main window: it does not stop the work in it.
QDialog* ShowTextWindow(QWidget* parent, const QString& objectName, const QString& title, const QString& html)
{
    // The object name is the window's identity: a second call with the same name finds the first
    // window and shows it again. Title and html count only when the window is made, so a text that
    // changed later would not appear.
    auto* window = parent->findChild<QDialog*>(objectName);
    if (window == nullptr) {
        // As a child of the main window it is deleted with it, and findChild can reach it.
        window = new QDialog(parent);
        window->setObjectName(objectName);
        window->setWindowTitle(title);
        auto* layout = new QVBoxLayout(window);
        auto* text = new QTextBrowser(window);
        text->setOpenExternalLinks(false);
        text->setHtml(html);
        layout->addWidget(text);
        auto* close = new QPushButton(QStringLiteral("閉じる"), window);
        // Closing only hides the dialog, since it is not set to delete itself on close; the next
        // call finds it again with the size the user gave it.
        QObject::connect(close, &QPushButton::clicked, window, &QDialog::close);
        layout->addWidget(close, 0, Qt::AlignRight);
        window->resize(560, 440);
    }
    window->show();
    // show() alone does nothing for a window already open behind another; raising and activating
    // ask for it to come to the front with the keyboard.
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace

void TForm1::HelpExecute()
{
    ShowTextWindow(this, QStringLiteral("HelpWindow"), QStringLiteral("Tessarune のヘルプ"), QString::fromUtf8(kHelpHtml));
}

void TForm1::AboutExecute()
{
    // qVersion() names the Qt library loaded at run time, which can differ from the one compiled
    // against. Both values go in with one arg call, so a percent sign in the first is not taken
    // for a place marker.
    const QString html =
        QStringLiteral("<h2>Tessarune %1</h2>"
                       "<p>画像を日本語の文字の絵にするプログラム</p>"
                       "<h3>使っているライブラリ</h3><ul>"
                       "<li>Qt %2 (LGPL 3)</li>"
                       "<li>libjpeg-turbo (IJG ライセンス、修正 BSD ライセンス、zlib ライセンス)</li>"
                       "<li>FreeType (FreeType ライセンス)</li>"
                       "<li>Fontconfig (MIT ライセンス)</li></ul>"
                       "<h3>フォント</h3><ul>"
                       "<li>IPAゴシック、IPAPゴシック、IPAP明朝 (IPA フォントライセンス v1.0)</li></ul>")
            .arg(QString::fromLatin1(ProgramVersion()), QString::fromLatin1(qVersion()));
    // A name other than the help's lets both windows stand open side by side.
    ShowTextWindow(this, QStringLiteral("AboutWindow"), QStringLiteral("Tessarune について"), html);
}

// Runs after the controls are built, since each pointer is followed at once. Some controls are
// wrappers that give their Qt widget through Widget(), others are Qt widgets themselves; the tip
// goes to the Qt widget in both cases. The texts are set once, so they describe fixed behaviour,
// not the current state.
void TForm1::AddToolTips()
{
    Tip(FileListBox1->Widget(), "このフォルダの画像です。選ぶと読み込み、変換する大きさを決めます");
    Tip(Edit2->Widget(), "画像のファイル名。入力した名前の画像があれば読み込みます");
    Tip(SpinEdit2->Widget(), "ブロックの大きさ (画素)。小さいほど文字の多い細かい絵になります");
    Tip(Panel6->Widget(), "変換でできる文字の絵の大きさ (桁数 x 行数)");
    Tip(WidthBox, "文字の絵の横の文字数。この幅に収まる一番小さいブロックを選びます");
    Tip(ViewPictureButton, "画像だけを表示します");
    Tip(ViewArtButton, "変換するとできる文字の絵だけを表示します");
    Tip(ViewBothButton, "画像と、変換するとできる文字の絵を並べて表示します");
    Tip(MagnifierButton, "文字の絵の上で、ポインタのまわりの文字を読める大きさで表示します");
    Tip(PreviewBox, "変換するとできる文字の絵 (ブロックの大きさ、文字の選び方、漢字セットを変えるとすぐ描き直します)");
    Tip(Button2, "選んだ画像を文字の絵に変換します (Alt+W)");
    Tip(Button5, "プログラムを終了します。保存していない作業があれば尋ねます");
    // The zoom keys are plain text here, not read from any action's shortcut.
    Tip(ScrollBox1, "読み込んだ画像。枠に合わせて表示します (Ctrl++ 拡大、Ctrl+- 縮小、Ctrl+ホイール、Ctrl+0 実寸、Ctrl+9 枠に合わせる)");
    Tip(FileListBox2->Widget(), "このフォルダの文字データ (*.txt)。選ぶと開きます");
    Tip(Edit5->Widget(), "文字データのファイル名。保存はこの名前に書きます");
    Tip(Panel17->Widget(), "表示中の文字データまたは画像の名前。JPEG の書き出しはこの名前に _P.Jpg を付けます");
    Tip(Panel14->Widget(), "文字の絵の大きさ (桁数 x 行数)");
    Tip(Button14, "文字の大きさ (ポイント)。押すごとに 12, 1, 3, 6 と変わります (Ctrl++ 拡大、Ctrl+- 縮小、Ctrl+ホイール、Ctrl+0 この大きさに戻す)");
    Tip(FitTextButton, "文字の絵全体が枠に入る、いちばん大きな文字にします (Ctrl+9)");
    Tip(Button13, "文字データの一覧を読み直します");
    Tip(Button9, "画像のページに戻ります");
    // The ending _P.Jpg is stated here, in the tip of Panel17 and in the help; they have to agree.
    Tip(Button10, "文字の絵を JPEG の画像 (名前_P.Jpg) に書き出します。Shift を押しながらクリックすると、大きさと形式を選べます");
    Tip(Button11, "文字の絵を印刷します。プリンタ、用紙、部数、向きを選べます");
    Tip(ProgressBar1, "前残す・後残す・書き出し・印刷の進み具合");
    Tip(Memo1->Widget(), "文字の絵。右クリックで前残す・後残す・保存・元に戻す・やり直し");
    Tip(Edit4->Widget(), "測る文字を入れます。先頭から順に1文字ずつ測ります");
    Tip(Image2->Widget(), "傾きの向き。クリックした向きの欄に追加します");
    Tip(Edit1->Widget(), "測っている文字");
    Tip(SpinEdit1->Widget(), "何文字めを測るか");
    Tip(Edit3->Widget(), "その濃さと傾きの欄に入っている文字");
    Tip(Button15, "クリップボードの文字を貼り付けます");
    Tip(Button6, "測った文字を表に追加します");
    Tip(Button8, "表を漢字セットのファイルに保存します");
    Tip(Image4->Widget(), "文字を測るための升目");
    Tip(Panel2->Widget(), "文字の濃さ (%)");
    Tip(Panel4->Widget(), "文字の傾きの向き (0 から 8)");
    Tip(ComboBox1->Widget(), "変換に使う漢字セット (*.dll)");
    Tip(RadioGroup1->Widget(), "変換するたびに、文字データを画像と同じ名前の .txt に保存するか");
    Tip(RadioGroup2->Widget(), "画像の大きさに合わせてブロックの大きさの範囲を決めるか");
    Tip(RadioGroup3->Widget(), "標準: 濃さと傾きで表から選ぶ。精密: 文字の形まで比べて選ぶ (乱数を使わない)");
    // Adjacent literals join into one text with nothing between them, so punctuation at a seam has
    // to be in one of the pieces.
    Tip(RadioGroup4->Widget(),
        "表のまま: 濃さを表の行に比例させる。最大: 黒を表でいちばん濃い文字に、白をいちばん薄い文字に合わせ、"
        "間の濃さは文字を混ぜて出す (標準の選び方のとき)");
    Tip(BoldArtBox, "文字データを太字で表示・書き出し・印刷し、精密な選び方も太字の濃さで選びます。"
                    "太字で測った漢字セット (表の作成の「太字で測る」) と組み合わせてください");
    Tip(Button7, "この設定を保存して有効にします");
    Tip(Panel11->Widget(), "設定を保存するファイル");
    Tip(Edit7->Widget(), "作る漢字セットのファイル名 (.dll は付けなくてもかまいません)");
    Tip(Button16, "表を空にします");
    Tip(Edit6->Widget(), "分類する文字");
    Tip(Button17, "貼り付けた文字をすべて測って表に入れます");
    Tip(Button18, "表を漢字セットのファイルに保存します");
    Tip(BoldTableBox, "分類のとき、文字を太字で測り、保存のとき、いちばん濃い文字の行まですべて書きます "
                      "(「太字で描く」絵のための表)");
    Tip(DarkTableBox, "分類のとき、表のいちばん濃い文字より濃い全角記号 (■ ● など) も加え、"
                      "保存のとき、いちばん濃い文字の行まですべて書きます");
    Tip(Button3, "半角の英数記号の表を作る予定のボタンです (今は何もしません)");
    Tip(Button4, "半角の片仮名の表を作る予定のボタンです (今は何もしません)");
    Tip(TabSet1->Widget(), "ページを切り替えます");
}

// Meant to run once, when the controls and both actions exist: a second call would connect the
// handlers again, and one click would run them twice.
void TForm1::ConnectHelp()
{
    AddToolTips();
    HelpAction->setShortcut(QKeySequence(Qt::Key_F1));
    HelpAction->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut fires only for an action that belongs to a widget in the active window;
    // adding it to the form lets F1 work without opening a menu.
    addAction(HelpAction);
    QObject::connect(HelpAction, &QAction::triggered, this, [this]() { HelpExecute(); });
    // This action gets no key here, so it is not added to the form.
    QObject::connect(AboutAction, &QAction::triggered, this, [this]() { AboutExecute(); });
}
