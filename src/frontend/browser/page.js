// The page around the program: the canvas, keys to the emulated keyboard,
// files dropped or picked into the in-memory file system, the frame log.
// Loaded before zirconia.js, whose Module it prepares.
'use strict';

(function () {
  var screen = document.getElementById('screen');  // the picture, pixel for pixel
  var screenContext = screen.getContext('2d');
  var view = document.getElementById('view');      // what is shown
  var viewContext = view.getContext('2d', { alpha: false });
  var wide = document.createElement('canvas');     // widened, lines repeated
  var wideContext = wide.getContext('2d', { alpha: false });
  var display = document.getElementById('display');
  var status = document.getElementById('status');

  var keyCodes = new Map();  // KeyboardEvent.code -> HostKey number
  var inputs = [];           // words for zc_page_next_input
  var pendingDirectory = null;
  var wake = null;           // resumes the sleeping program
  var timer = null;
  var dropCount = 0;
  var imageData = null;

  // Zero-delay wake-ups through a message port: setTimeout(0) is clamped.
  var channel = new MessageChannel();
  channel.port1.onmessage = function () { resume(); };

  function resume() {
    if (timer !== null) { clearTimeout(timer); timer = null; }
    var w = wake;
    wake = null;
    if (w) w();
  }

  function wakeSoon() {
    if (wake) channel.port2.postMessage(0);
  }

  var frameLog = [];
  var kFrameLogLimit = 20000;

  var page = {
    sleep: function (milliseconds, wakeUp) {
      wake = wakeUp;
      if (inputs.length > 0 || pendingDirectory !== null || milliseconds <= 0) {
        channel.port2.postMessage(0);
      } else {
        timer = setTimeout(resume, milliseconds);
      }
    },
    nextInput: function () {
      if (inputs.length > 0) {
        window.zcStartup.blocked = false;
        return inputs.shift();
      }
      if (pendingDirectory !== null) return 1 << 16;
      return -1;
    },
    takeDirectory: function () {
      var path = pendingDirectory;
      pendingDirectory = null;
      return path;
    },
    area: function () {
      var ratio = window.devicePixelRatio || 1;
      return {
        width: Math.max(1, Math.floor(display.clientWidth * ratio)),
        height: Math.max(1, Math.floor(display.clientHeight * ratio)),
      };
    },
    // The picture canvas holds the adapter's picture pixel for pixel; the
    // view shows it scaled.
    show: function (pixels, width, height, box, lineFactor, widening) {
      if (screen.width !== width || screen.height !== height) {
        screen.width = width;
        screen.height = height;
        imageData = null;
      }
      if (imageData === null) imageData = screenContext.createImageData(width, height);
      imageData.data.set(pixels);
      screenContext.putImageData(imageData, 0, 0);

      if (view.width !== box.width || view.height !== box.height) {
        view.width = box.width;
        view.height = box.height;
      }
      var source = screen;
      if (lineFactor > 0) {
        // Whole-factor widening and line repeat without smoothing, so every
        // scan line covers the same screen lines.
        var wideWidth = width * widening;
        var tallHeight = height * lineFactor;
        if (wide.width !== wideWidth || wide.height !== tallHeight) {
          wide.width = wideWidth;
          wide.height = tallHeight;
        }
        wideContext.imageSmoothingEnabled = false;
        wideContext.drawImage(screen, 0, 0, wideWidth, tallHeight);
        source = wide;
      }
      viewContext.imageSmoothingEnabled = true;
      viewContext.imageSmoothingQuality = 'high';
      viewContext.drawImage(source, 0, 0, box.width, box.height);
      var ratio = window.devicePixelRatio || 1;
      view.style.left = box.x / ratio + 'px';
      view.style.top = box.y / ratio + 'px';
      view.style.width = box.width / ratio + 'px';
      view.style.height = box.height / ratio + 'px';
    },
    setTitle: function (title) {
      document.title = title;
    },
    logFrame: function (frame, begin, end, changed) {
      if (window.zcStartup.firstFrameAt === null) window.zcStartup.firstFrameAt = performance.now();
      if (frameLog.length >= kFrameLogLimit) frameLog.splice(0, frameLog.length / 2);
      frameLog.push({ frame: frame, begin: begin, end: end, changed: changed });
    },
    waitingForKey: function (when) {
      if (window.zcStartup.listAt === null) {
        window.zcStartup.listAt = performance.now();
        window.zcStartup.listMachineMs = when;  // of it, the program's own time
      }
      window.zcStartup.waits++;
      window.zcStartup.blocked = true;
    },
    registerKey: function (code, hostKey) {
      keyCodes.set(code, hostKey);
    },
    runEnded: function (exitCode) {
      status.textContent = 'The program ended (exit code ' + exitCode +
        '). Press a key to start it again.';
    },
  };

  // What tests and the page's own status read.
  window.zcFrameLog = frameLog;
  // blocked: the program waits for a key and has taken none since.
  window.zcStartup = { firstFrameAt: null, listAt: null, listMachineMs: null, waits: 0,
    blocked: false };

  function keyEvent(event, down) {
    var hostKey = keyCodes.get(event.code);
    if (hostKey === undefined) return;
    // Every key of the PC keyboard is the program's: F1, Tab, the arrows
    // and Backspace must not act on the page.
    event.preventDefault();
    if (event.repeat) return;  // the emulated keyboard repeats by itself
    inputs.push((hostKey << 1) | (down ? 1 : 0));
    status.textContent = '';
    wakeSoon();
  }
  window.addEventListener('keydown', function (e) { keyEvent(e, true); });
  window.addEventListener('keyup', function (e) { keyEvent(e, false); });
  window.addEventListener('blur', function () {
    inputs.push(2 << 16);
    wakeSoon();
  });

  // --- Files: the dropped or picked files become a new directory ---------
  function mkdirs(path) {
    var parts = path.split('/').filter(function (p) { return p.length > 0; });
    var at = '';
    for (var i = 0; i < parts.length; ++i) {
      at += '/' + parts[i];
      try { Module.FS.mkdir(at); } catch (e) { /* already there */ }
    }
  }

  // Names keep what the host would allow: no empty parts, no "." or "..".
  function cleanPath(path) {
    return path.split(/[\\/]/).filter(function (p) {
      return p.length > 0 && p !== '.' && p !== '..';
    }).join('/');
  }

  function removeTree(path) {
    var FS = Module.FS;
    FS.readdir(path).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var child = path + '/' + name;
      if (FS.isDir(FS.stat(child).mode)) removeTree(child); else FS.unlink(child);
    });
    FS.rmdir(path);
  }

  // files: [{path, data: Uint8Array}]
  function enterFiles(files) {
    if (files.length === 0) return;
    // Only the latest drop is kept: memory is the page's.
    if (dropCount > 0) {
      try { removeTree('/drop/' + dropCount); } catch (e) { /* already gone */ }
    }
    dropCount++;
    var root = '/drop/' + dropCount;
    mkdirs(root);
    files.forEach(function (file) {
      var path = cleanPath(file.path);
      if (path.length === 0) return;
      var slash = path.lastIndexOf('/');
      if (slash > 0) mkdirs(root + '/' + path.substring(0, slash));
      Module.FS.writeFile(root + '/' + path, file.data);
    });
    // One folder dropped on its own: run in it rather than above it.
    var top = new Set(files.map(function (f) { return cleanPath(f.path).split('/')[0]; }));
    var directory = root;
    if (top.size === 1 && files.every(function (f) { return cleanPath(f.path).indexOf('/') > 0; }))
      directory = root + '/' + top.values().next().value;
    pendingDirectory = directory;
    status.textContent = files.length + ' file(s) loaded.';
    wakeSoon();
  }

  function readFile(file, path) {
    return file.arrayBuffer().then(function (buffer) {
      return { path: path, data: new Uint8Array(buffer) };
    });
  }

  function readList(list) {
    var reads = [];
    for (var i = 0; i < list.length; ++i) {
      var f = list[i];
      reads.push(readFile(f, f.webkitRelativePath || f.name));
    }
    return Promise.all(reads);
  }

  // A dropped folder: its entries, recursively.
  function readEntry(entry, prefix) {
    if (entry.isFile) {
      return new Promise(function (resolve, reject) {
        entry.file(function (file) { readFile(file, prefix + entry.name).then(resolve, reject); },
          reject);
      });
    }
    var reader = entry.createReader();
    var all = [];
    return new Promise(function (resolve, reject) {
      function more() {
        reader.readEntries(function (entries) {
          if (entries.length === 0) { resolve(all); return; }
          all = all.concat(entries);
          more();
        }, reject);
      }
      more();
    }).then(function (entries) {
      return Promise.all(entries.map(function (e) {
        return readEntry(e, prefix + entry.name + '/');
      }));
    }).then(function (lists) { return [].concat.apply([], lists); });
  }

  function readDrop(transfer) {
    var items = transfer.items;
    if (items && items.length > 0 && items[0].webkitGetAsEntry) {
      var reads = [];
      for (var i = 0; i < items.length; ++i) {
        var entry = items[i].webkitGetAsEntry();
        if (entry) reads.push(readEntry(entry, ''));
      }
      return Promise.all(reads).then(function (lists) {
        return [].concat.apply([], lists.map(function (l) { return Array.isArray(l) ? l : [l]; }));
      });
    }
    return readList(transfer.files);
  }

  function failed(error) {
    status.textContent = 'Could not read the files: ' + error;
  }

  document.addEventListener('dragover', function (e) {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', function () {
    document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    document.body.classList.remove('dragging');
    readDrop(e.dataTransfer).then(enterFiles, failed);
  });
  ['pick-files', 'pick-folder'].forEach(function (id) {
    var input = document.getElementById(id);
    input.addEventListener('change', function () {
      readList(input.files).then(enterFiles, failed);
      input.value = '';
    });
  });
  document.getElementById('samples').addEventListener('click', function () {
    pendingDirectory = '/samples';
    wakeSoon();
  });

  // The next frame places the picture again.
  window.addEventListener('resize', wakeSoon);

  window.Module = {
    arguments: ['/samples'],
    zcPage: page,
    onAbort: function (what) {
      status.textContent = location.protocol === 'file:'
        ? 'This browser does not let a page opened from a file read zirconia.wasm; ' +
          'serve the directory instead (python3 -m http.server).'
        : 'The program could not start: ' + what;
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
})();
