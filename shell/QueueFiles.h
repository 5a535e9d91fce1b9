#pragma once

// The names and modes of the working folder in the user's Documents folder
// and of the files the program keeps there.
namespace QueueFiles {

inline constexpr const char* folderName = "VNMPlinthwayUploads";
inline constexpr const char* queueName = "incompleteUploads.txt";
inline constexpr const char* queueTwinName = "incompleteUploads_temp.txt";
inline constexpr const char* rememberMeName = "rememberMe.txt";

// Only the user may read the queue and the remembered login.
inline constexpr int folderMode = 0700;
inline constexpr int fileMode = 0600;

} // namespace QueueFiles
