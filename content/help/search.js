// The help's search: finds the pages whose text holds every word of the query, best matches first.
// It reads the page texts from search-index.js, so it works from files on disk without a server.
(function () {
    "use strict";

    function words(text) {
        return text.toLowerCase().split(/[^a-z0-9]+/).filter(function (w) { return w.length > 0; });
    }

    // A page's score: how often the query's words occur, with a word in the title worth more.
    function score(page, queryWords) {
        var text = page.text.toLowerCase();
        var title = page.title.toLowerCase();
        var total = 0;
        for (var i = 0; i < queryWords.length; ++i) {
            var count = text.split(queryWords[i]).length - 1;
            if (count === 0 && title.indexOf(queryWords[i]) < 0) {
                return 0;
            }
            total += count + (title.indexOf(queryWords[i]) >= 0 ? 10 : 0);
        }
        return total;
    }

    // A short piece of the page's text around the first word found.
    function excerpt(page, queryWords) {
        var at = page.text.toLowerCase().indexOf(queryWords[0]);
        var start = Math.max(0, at - 60);
        var piece = page.text.substr(start, 180);
        return (start > 0 ? "... " : "") + piece + (start + 180 < page.text.length ? " ..." : "");
    }

    function show(query) {
        var results = document.getElementById("results");
        var summary = document.getElementById("summary");
        results.textContent = "";
        var queryWords = words(query);
        if (queryWords.length === 0) {
            summary.textContent = "Type one or more words and press Search.";
            return;
        }
        var found = [];
        for (var i = 0; i < helpPages.length; ++i) {
            var s = score(helpPages[i], queryWords);
            if (s > 0) {
                found.push({ page: helpPages[i], score: s });
            }
        }
        found.sort(function (a, b) { return b.score - a.score; });
        summary.textContent = found.length === 0 ? "No page contains all of these words." :
            found.length === 1 ? "One page found." : found.length + " pages found.";
        for (var j = 0; j < found.length; ++j) {
            var item = document.createElement("li");
            var link = document.createElement("a");
            link.href = found[j].page.page;
            link.textContent = found[j].page.title;
            var text = document.createElement("p");
            text.textContent = excerpt(found[j].page, queryWords);
            item.appendChild(link);
            item.appendChild(text);
            results.appendChild(item);
        }
    }

    var form = document.getElementById("search-form");
    var input = document.getElementById("query");
    form.addEventListener("submit", function (event) {
        event.preventDefault();
        show(input.value);
    });
    show(input.value);
})();
