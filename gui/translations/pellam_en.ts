<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>PellamApplication</name>
    <message>
        <source>予期しないエラーが起きました。</source>
        <translation>An unexpected error occurred.</translation>
    </message>
</context>
<context>
    <name>StartupDriver</name>
    <message>
        <source>コマンドラインの指定を無視しました。</source>
        <translation>Ignored on the command line:</translation>
    </message>
    <message>
        <source>ドライバのトレースファイルに書き込めません。</source>
        <translation>The driver trace file cannot be written.</translation>
    </message>
    <message>
        <source>トレースなしで動作します。</source>
        <translation>The program runs without a driver trace.</translation>
    </message>
    <message>
        <source>例のシミュレーションベンチをコピーできません。</source>
        <translation>The example simulated bench cannot be copied.</translation>
    </message>
    <message>
        <source>シミュレーションベンチを開けません。</source>
        <translation>The simulated bench cannot be opened.</translation>
    </message>
    <message>
        <source>内蔵のシミュレーションベンチを使います。</source>
        <translation>The built-in simulated bench is used instead.</translation>
    </message>
    <message>
        <source>このコンピュータにつながっているプログラマを使います。</source>
        <translation>The programmers attached to this computer are used instead.</translation>
    </message>
</context>
<context>
    <name>pellam::ImageEditor</name>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>フィル(&amp;L)...</source>
        <translation>Fi&amp;ll...</translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>次を検索(&amp;N)</source>
        <translation>Find &amp;Next</translation>
    </message>
    <message>
        <source>前を検索(&amp;V)</source>
        <translation>Find Pre&amp;vious</translation>
    </message>
    <message>
        <source>アドレスへ移動(&amp;G)...</source>
        <translation>&amp;Go to Address...</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>貼り付けるテキストが16進数ではありません（例: 01 02 03）。</source>
        <translation>The text to paste is not hex bytes (for example 01 02 03).</translation>
    </message>
    <message>
        <source>貼り付けるデータ（%1 バイト）がデバイスの終わりを越えます。</source>
        <translation>The data to paste (%1 bytes) runs past the end of the device.</translation>
    </message>
    <message>
        <source>検索するデータが16進数ではありません（例: A5 5A）。</source>
        <translation>The data to find is not hex bytes (for example A5 5A).</translation>
    </message>
    <message>
        <source>シフトJISで表せない文字は検索できません。</source>
        <translation>Characters outside Shift JIS cannot be searched for.</translation>
    </message>
    <message>
        <source>見つかりません: %1</source>
        <translation>Not found: %1</translation>
    </message>
    <message>
        <source>先頭に戻って検索しました</source>
        <translation>Search went on from the start</translation>
    </message>
    <message>
        <source>末尾に戻って検索しました</source>
        <translation>Search went on from the end</translation>
    </message>
    <message>
        <source>アドレスへ移動</source>
        <translation>Go to Address</translation>
    </message>
    <message>
        <source>アドレス(hex)</source>
        <translation>Address (hex)</translation>
    </message>
    <message>
        <source>選択 %1-%2 長さ=%3 sum=%4 CRC-32=%5</source>
        <translation>Selected %1-%2 length=%3 sum=%4 CRC-32=%5</translation>
    </message>
</context>
<context>
    <name>pellam::ImageHistory</name>
    <message>
        <source>セルの入力</source>
        <translation>Typing</translation>
    </message>
    <message>
        <source>バッファのクリア</source>
        <translation>Clear Buffer</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>ファイルのドロップ</source>
        <translation>File Drop</translation>
    </message>
    <message>
        <source>デバイス読み出し（バッファのみ）</source>
        <translation>Device Read (buffer only)</translation>
    </message>
    <message>
        <source>領域読み出し（バッファのみ）</source>
        <translation>Range Read (buffer only)</translation>
    </message>
    <message>
        <source>モディファイ読込（バッファのみ）</source>
        <translation>Modify Read (buffer only)</translation>
    </message>
    <message>
        <source>モディファイ書込（バッファのみ）</source>
        <translation>Modify Write (buffer only)</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>フィル</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>取り消し: %1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>やり直し: %1</source>
        <translation>Redone: %1</translation>
    </message>
    <message>
        <source>&#x3000;デバイスはそのまま</source>
        <translation> (the device is unchanged)</translation>
    </message>
</context>
<context>
    <name>pellam::JobSettingsDialog</name>
    <message>
        <source>ジョブの生産設定</source>
        <translation>Production settings of the job</translation>
    </message>
    <message>
        <source>捨てる</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>次のユニットに再使用</source>
        <translation>Reuse for the next unit</translation>
    </message>
    <message>
        <source>変更のあるページだけ書き込む</source>
        <translation>Write changed pages only</translation>
    </message>
    <message>
        <source>最初のシリアル番号</source>
        <translation>First serial number</translation>
    </message>
    <message>
        <source>番号の番地（16進）</source>
        <translation>Serial address (hex)</translation>
    </message>
    <message>
        <source>番号の形式</source>
        <translation>Serial format</translation>
    </message>
    <message>
        <source>増分</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>番号ファイル</source>
        <translation>Serial file</translation>
    </message>
    <message>
        <source>不合格の番号</source>
        <translation>Number of a failed unit</translation>
    </message>
    <message>
        <source>ログファイル</source>
        <translation>Log file</translation>
    </message>
</context>
<context>
    <name>pellam::ProductionView</name>
    <message>
        <source>指定なし</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1 から %2 ずつ、%3 番地に %4</source>
        <translation>from %1 by %2, at %3 as %4</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>、不合格の番号は再使用</source>
        <translation>, failed numbers reused</translation>
    </message>
    <message>
        <source>ジョブ: %1&#x3000;チップ: %2&#x3000;電圧: %3
イメージ: %4（CRC-32 %5）
シリアル番号: %6</source>
        <translation>Job: %1  Chip: %2  Voltage: %3
Image: %4 (CRC-32 %5)
Serial numbers: %6</translation>
    </message>
    <message>
        <source>開始 (F5)</source>
        <translation>Start (F5)</translation>
    </message>
    <message>
        <source>停止 (Esc)</source>
        <translation>Stop (Esc)</translation>
    </message>
    <message>
        <source>ジョブを閉じる</source>
        <translation>Close job</translation>
    </message>
    <message>
        <source>合格 %1&#x3000;不合格 %2&#x3000;歩留まり %3</source>
        <translation>Passed %1  Failed %2  Yield %3</translation>
    </message>
    <message>
        <source>次の番号 %1</source>
        <translation>Next number %1</translation>
    </message>
</context>
<context>
    <name>pellam::TAboutForm</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Pellam USB</translation>
    </message>
    <message>
        <source>Pellam for USB</source>
        <translation>Pellam for USB</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>GNU GPL 3.0 以降のフリーソフトウェアです。無保証です。</source>
        <translation>Free software under the GNU GPL, version 3 or later. No warranty.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>pellam::TAreaForm</name>
    <message>
        <source>領域を指定したアクセス</source>
        <translation>Range Access</translation>
    </message>
    <message>
        <source>開始アドレス(hex)</source>
        <translation>Start address (hex)</translation>
    </message>
    <message>
        <source>終了アドレス(hex)</source>
        <translation>End address (hex)</translation>
    </message>
    <message>
        <source>長さ(hex)</source>
        <translation>Length (hex)</translation>
    </message>
    <message>
        <source>アドレス指定方法</source>
        <translation>Range given by</translation>
    </message>
    <message>
        <source>開始アドレスから終了アドレスまで</source>
        <translation>Start address to end address</translation>
    </message>
    <message>
        <source>開始アドレスから長さで指定されたバイト数</source>
        <translation>Start address and length in bytes</translation>
    </message>
    <message>
        <source>読み出し(&amp;R)</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <source>書き込み(&amp;W)</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <source>比較(&amp;V)</source>
        <translation>&amp;Verify</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>pellam::TCmpErrForm</name>
    <message>
        <source>データ比較エラー</source>
        <translation>Data Compare Error</translation>
    </message>
    <message>
        <source>※アドレスは、バイトアドレスです</source>
        <translation>* Addresses are byte addresses</translation>
    </message>
    <message>
        <source>継続(&amp;C)</source>
        <translation>&amp;Continue</translation>
    </message>
    <message>
        <source>中止(&amp;A)</source>
        <translation>&amp;Abort</translation>
    </message>
</context>
<context>
    <name>pellam::TFillForm</name>
    <message>
        <source>フィル</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>開始アドレス(hex)</source>
        <translation>Start address (hex)</translation>
    </message>
    <message>
        <source>長さ(hex)</source>
        <translation>Length (hex)</translation>
    </message>
    <message>
        <source>データ(hex)</source>
        <translation>Data (hex)</translation>
    </message>
</context>
<context>
    <name>pellam::TFindForm</name>
    <message>
        <source>検索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>検索するデータ(&amp;D)</source>
        <translation>&amp;Data to find</translation>
    </message>
    <message>
        <source>16進数 (A5 5A)</source>
        <translation>Hex bytes (A5 5A)</translation>
    </message>
    <message>
        <source>テキスト (ASCII・シフトJIS)</source>
        <translation>Text (ASCII, Shift JIS)</translation>
    </message>
    <message>
        <source>次を検索(&amp;N)</source>
        <translation>Find &amp;Next</translation>
    </message>
    <message>
        <source>前を検索(&amp;P)</source>
        <translation>Find &amp;Previous</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>pellam::TMainForm</name>
    <message>
        <source>プログラマなし</source>
        <translation>No programmer</translation>
    </message>
    <message>
        <source>設定ファイルに書き込めません。</source>
        <translation>The settings file cannot be written.</translation>
    </message>
    <message>
        <source>バッファの変更を保存しますか？</source>
        <translation>Save the changes to the buffer?</translation>
    </message>
    <message>
        <source>%1 の変更を保存しますか？</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>ファイルを開く(&amp;O)</source>
        <translation>&amp;Open File...</translation>
    </message>
    <message>
        <source>ファイルを保存(&amp;S)</source>
        <translation>&amp;Save File...</translation>
    </message>
    <message>
        <source>プログラム終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>デバイスデータの読み込み(&amp;R)</source>
        <translation>&amp;Read Device</translation>
    </message>
    <message>
        <source>デバイスへの書込み(&amp;W)</source>
        <translation>&amp;Write Device</translation>
    </message>
    <message>
        <source>デバイスのチェック(&amp;C)</source>
        <translation>&amp;Verify Device</translation>
    </message>
    <message>
        <source>書き込み＆ベリファイ(&amp;V)</source>
        <translation>&amp;Auto Write (Write and Verify)</translation>
    </message>
    <message>
        <source>データモディファイ(&amp;M)</source>
        <translation>&amp;Modify Data...</translation>
    </message>
    <message>
        <source>領域を指定してアクセス(&amp;E)</source>
        <translation>Rang&amp;e Access...</translation>
    </message>
    <message>
        <source>特殊機能設定(&amp;S)</source>
        <translation>&amp;Special Functions...</translation>
    </message>
    <message>
        <source>バッファのクリア(&amp;X)</source>
        <translation>&amp;Clear Buffer</translation>
    </message>
    <message>
        <source>編集不可(&amp;D)</source>
        <translation>&amp;Disable Editing</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;V)</source>
        <translation>&amp;About Pellam USB...</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open a file</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>ファイルを保存</source>
        <translation>Save to a file</translation>
    </message>
    <message>
        <source>読み出し</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>デバイスの読み出し</source>
        <translation>Read the device</translation>
    </message>
    <message>
        <source>書き込み</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>デバイスの書き込み</source>
        <translation>Write the device</translation>
    </message>
    <message>
        <source>比較</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>デバイスの比較</source>
        <translation>Verify the device against the buffer</translation>
    </message>
    <message>
        <source>自動書込</source>
        <translation>Auto Write</translation>
    </message>
    <message>
        <source>書き込み＆ベリファイ</source>
        <translation>Write and verify the device</translation>
    </message>
    <message>
        <source>ﾓﾃﾞｨﾌｧｲ</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>デバイスのモディファイ</source>
        <translation>Read or write one address of the device</translation>
    </message>
    <message>
        <source>領域指定</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>領域を指定して読み書き</source>
        <translation>Read, write or verify an address range</translation>
    </message>
    <message>
        <source>クリア</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>バッファのクリア</source>
        <translation>Clear the buffer</translation>
    </message>
    <message>
        <source>CheckIt!</source>
        <translation>CheckIt!</translation>
    </message>
    <message>
        <source>デバイス</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>モード</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>編集不可</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>全てのデータフォーマット(%1)</source>
        <translation>All data formats (%1)</translation>
    </message>
    <message>
        <source>全てのデータ(*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>特殊機能設定で解除できます。</source>
        <translation>Lift it in Special Functions.</translation>
    </message>
    <message>
        <source>%1 を確認しました（表示灯を点滅させました）。</source>
        <translation>Checked %1: its lamp blinked.</translation>
    </message>
    <message>
        <source>%1 が応答しません。</source>
        <translation>%1 does not answer.</translation>
    </message>
    <message>
        <source>ジョブを開く(&amp;J)...</source>
        <translation>Open &amp;Job...</translation>
    </message>
    <message>
        <source>ジョブとして保存(&amp;B)...</source>
        <translation>Save as Jo&amp;b...</translation>
    </message>
    <message>
        <source>ジョブを開く</source>
        <translation>Open Job</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>ジョブ (*.pjob)</source>
        <translation>Jobs (*.pjob)</translation>
    </message>
    <message>
        <source>ジョブとして保存</source>
        <translation>Save as Job</translation>
    </message>
    <message>
        <source>生産ラウンドの実行中です。停止して終了しますか？</source>
        <translation>A production round is running. Stop it and quit?</translation>
    </message>
    <message>
        <source>%1 は既に存在します。
置き換えますか？</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>pellam::TModForm</name>
    <message>
        <source>データモディファイ</source>
        <translation>Modify Data</translation>
    </message>
    <message>
        <source>バイトアドレス（hex)</source>
        <translation>Byte address (hex)</translation>
    </message>
    <message>
        <source>読み込みデータ（hex)</source>
        <translation>Data read (hex)</translation>
    </message>
    <message>
        <source>書き込みデータ（hex)</source>
        <translation>Data to write (hex)</translation>
    </message>
    <message>
        <source>読み込み(&amp;R)</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <source>書き込み(&amp;W)</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>pellam::TProgForm</name>
    <message>
        <source>処理状況</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>進捗</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>キャンセル(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>pellam::TStatusForm</name>
    <message>
        <source>特殊機能設定</source>
        <translation>Special Functions</translation>
    </message>
    <message>
        <source>ステータスレジスタ</source>
        <translation>Status Register</translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <source>&amp;Read</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <source>セクタ＆チップイレーズ</source>
        <translation>Sector and Chip Erase</translation>
    </message>
    <message>
        <source>セクタ</source>
        <translation>Sector</translation>
    </message>
    <message>
        <source>セクタ１</source>
        <translation>Sector 1</translation>
    </message>
    <message>
        <source>セクタ２</source>
        <translation>Sector 2</translation>
    </message>
    <message>
        <source>セクタ３</source>
        <translation>Sector 3</translation>
    </message>
    <message>
        <source>セクタ４</source>
        <translation>Sector 4</translation>
    </message>
    <message>
        <source>セクタ消去</source>
        <translation>Erase Sector</translation>
    </message>
    <message>
        <source>チップ消去</source>
        <translation>Erase Chip</translation>
    </message>
    <message>
        <source>デバイスID</source>
        <translation>Device ID</translation>
    </message>
</context>
<context>
    <name>pellam::UnitTile</name>
    <message>
        <source>待機</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>書込み中 %1%</source>
        <translation>Working %1%</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>未接続</source>
        <translation>Not attached</translation>
    </message>
    <message>
        <source>No. %1</source>
        <translation>No. %1</translation>
    </message>
</context>
</TS>
