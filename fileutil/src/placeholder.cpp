// replaced as the file services land
