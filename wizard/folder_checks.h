// What the welcome and custom-install pages check before an install starts, as plain functions:
// the page passes the operations it uses (the engine's folder rules and its message dialogs), so
// each order of checks and each message can be tested without a window.
#pragma once

#include "engine/install_state.h"

#include <functional>

inline constexpr char kAgreementMissingText[] = "您未选择同意许可协议\n请选择同意后才能安装";
inline constexpr char kDefaultFolderMissingText[] = "默认安装路径不存在\n请选择右下角的自定义安装";
inline constexpr char kDiskSpaceText[] = "磁盘空间不够\n请选择其它安装路径\n确保磁盘有20M的空间";
inline constexpr char kFolderMissingText[] = "安装路径不存在\n请重新设置安装路径";
inline constexpr char kIllegalCharsText[] = "安装路径存在非法字符串\n路径名称中不能包含一下字符\n/ : * ? \" < > |";
inline constexpr char kOverwriteQuestionText[] = "文件夹已经存在\n是否覆盖原有内容";
inline constexpr char kOverwriteQuestionOnEnterText[] = "文件夹已经存在\n是否覆盖原有内容？";
inline constexpr char kIllegalFolderText[] = "非法的安装路径，请重新设置安装路径";
inline constexpr char kBrowseTitle[] = "选择安装目录";
// The leaf appended to a browsed folder when the edition names none.
inline constexpr char kFallbackLeafName[] = "movani";

// The operations behind the checks. Each is required.
struct FolderCheckOps {
    std::function<bool(const char* folder)> isInstallTarget;
    std::function<bool(const char* path)> ensureParentDirectories;
    std::function<bool(const char* folder)> hasIllegalPathChars;
    std::function<float(const char* path)> freeSpaceMiB;
    std::function<bool(const char* path)> pathExists;
    std::function<void(const char* text)> tell; // a notice with one OK button
    std::function<int(const char* text)> ask;   // a yes/no question: 6 is yes
};

// The engine's folder rules and PathFileExistsA; tell and ask are left to the caller.
FolderCheckOps EngineFolderOps();

// Every check comes before anything is created: a folder that is no install target (see
// IsInstallTarget) is refused first, with the action's own message for a bad path.

// Quick install: agreement, then the folder and its parents, then the free space. Shows the
// message of the first check that fails and returns false; true when the install may start.
bool CheckQuickInstall(bool agreed, const char* installDir, const FolderCheckOps& ops);

// The edit box's text as a folder, one trailing "\" dropped. False, and folder untouched, for
// a text over 259 characters: it is refused, never cut.
bool ReadFolderText(const char* text, char (&folder)[kPathBufferSize]);

// The next button: the folder and its parents, characters, space, then the overwrite question.
bool CheckFolderOnNext(const char* folder, const FolderCheckOps& ops);
// Enter in the page: the folder, the overwrite question, then its parents and the space.
bool CheckFolderOnEnter(const char* folder, const FolderCheckOps& ops);

// The folder that a pick in the folder browser makes: the picked folder, a "\" unless it ends
// with one, and the leaf name (kFallbackLeafName when leafName is empty). False, and out left
// unchanged, when the result would not fit 259 characters.
bool ComposeBrowsedFolder(const char* picked, const char* leafName, char (&out)[kPathBufferSize]);
// The folder browser's pick as the install folder: composed as above and then checked. A pick
// that does not fit or is no install target is refused with kIllegalFolderText, out untouched.
bool AcceptBrowsedFolder(const char* picked, const char* leafName, char (&out)[kPathBufferSize],
                         const FolderCheckOps& ops);
