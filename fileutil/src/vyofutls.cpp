// vyofutls sources land here
